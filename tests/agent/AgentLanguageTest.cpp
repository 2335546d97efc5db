/*
 * Checks how the agent takes its texts from a language file in its program folder, and what it
 * keeps when that file is short, long, empty, broken or absent. UseLanguage must run before Start:
 * it writes or copies the file and stores the registry values that switch the agent on and name
 * the file. Each test then starts the form and compares widget captions, menu items and the Msg
 * table against the file or the built-in Portuguese lines. Bad files give exactly one warning box.
 * In every case the start-up still goes on to start the action manager.
 */
#include "tests/agent/AgentTestBase.h"
#include "tests/support/Numbered.h"

#include "agent/AgentMessages.h"

#include "ui_MainService.h"

#include "platform/Dialogs.h"
#include "platform/gui/Application.h"
#include "shared/LanguageDocument.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace platform;
using testing_support::Numbered;

namespace {

// Form texts come from labels, buttons and the tray actions in the form's ui object.
class AgentLanguageTest : public AgentTestBase {
protected:
    // The fixture copied into the program folder, and a switched-on agent
    // with a theme that uses it.
    void UseLanguage(const std::string &name, const std::optional<std::string> &bytes = std::nullopt) {
        // The name is appended to the program folder as given, so a relative or absolute name also
        // ends up under that folder.
        const std::string target = m_folder.Folder() + name;
        if (bytes) {
            // Given bytes are written verbatim, even malformed XML. With no bytes and any name
            // other than langEN.xml, no file is written: only the registry names it, which is how
            // the missing-file cases arise.
            std::ofstream(target, std::ios::binary) << *bytes;
        } else if (name == "langEN.xml") {
            // The English fixture is found through MURALTO_FIXTURES; the assertion returns early
            // when it is unset.
            const char *fixtures = std::getenv("MURALTO_FIXTURES");
            ASSERT_NE(fixtures, nullptr);
            std::filesystem::copy_file(std::string(fixtures) + "/lang_agent.xml", target);
        }
        // The theme is stored too, so the file label shows the theme caption.
        Store([&](TRegistry &r) {
            r.WriteBool("cfg_Activate", true);
            r.WriteString("cfg_theme", "Natureza");
            r.WriteString("cfg_lang", name);
        });
    }
    std::string Text(QWidget *w) {
        if (auto *label = qobject_cast<QLabel *>(w))
            return label->text().toStdString();
        // Any widget passed in must be a label or a button; other types would make the cast return
        // null.
        return qobject_cast<QAbstractButton *>(w)->text().toStdString();
    }
};

// An agent_text list of the built-in lines, with some replaced.
std::string LanguageWithLines(const std::vector<std::string> &lines) {
    // The five popup lines fill the four tray items and the separator. The fifth, "X", is what
    // Sair shows in the long-list test.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<applang><agent caption=\"x\">"
        "<agent_popup><line>U</line><line>R</line><line>S</line><line>-</line><line>X</line></agent_popup>"
        "<agent_text>";
    for (const std::string &line : lines)
        xml += "<line>" + line + "</line>";
    return xml + "</agent_text></agent></applang>";
}

} // namespace

TEST_F(AgentLanguageTest, CompleteFileSetsEveryText) {
    UseLanguage("langEN.xml");
    TMainForm &f = Start();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    const std::pair<QWidget *, std::string> texts[] = {
        {f.ui->Lbl_Headline, "Current settings"},
        {f.ui->Lbl_Conn, "Connection:"},
        {f.ui->Lbl_Atual, "Schedule:"},
        {f.ui->Lbl_Order, "Order:"},
        {f.ui->Lbl_LastUp, "Last change:"},
        {f.ui->Lbl_Image, "Current picture:"},
        {f.ui->Lbl_imagesCount, "Pictures:"},
        {f.ui->Lbl_Priority, "Priority:"},
        {f.ui->BtnMinimize, "&Minimize"},
        {f.ui->BtnCancel, "&Cancel"},
        {f.ui->BtnClose, "E&xit"},
    };
    for (const auto &[widget, text] : texts)
        EXPECT_EQ(Text(widget), text) << widget->objectName().toStdString();
    // The file label shows the theme caption once the display ran.
    EXPECT_EQ(Text(f.ui->Lbl_FileUse), "Theme in use : ");
    EXPECT_EQ(f.ui->Atualizaragora->text().toStdString(), "Update");
    EXPECT_EQ(f.ui->Restaurar->text().toStdString(), "Restore");
    EXPECT_EQ(f.ui->Sobre->text().toStdString(), "About...");
    EXPECT_EQ(f.ui->Sair->text().toStdString(), "E&xit");
    // The message table has 57 lines, indices 0 to 56. Each must be one of the four plain English
    // lines or start with "EN" and its own index.
    for (int i = 0; i < 57; ++i)
        EXPECT_TRUE(f.Msg(i) == "Connected." || f.Msg(i) == "No connection." || f.Msg(i) == "Busy!" ||
                    f.Msg(i) == "Theme in use : " || f.Msg(i).starts_with("EN" + std::to_string(i)))
            << i << ": " << f.Msg(i);
    EXPECT_EQ(Text(f.ui->ConType), "No connection.") << "value labels take the translated lines";
    // The caption attribute does not replace the title; it stays built-in.
    EXPECT_EQ(f.windowTitle().toStdString(), "Trayvo Versão 2.0.3.10") << "the caption and version word stay built-in";
    // The parsed document is freed once the texts are set.
    EXPECT_EQ(f.LangXML, nullptr) << "the document is released";
    EXPECT_TRUE(f.ActionManager->Started());
}

TEST_F(AgentLanguageTest, ShortListAndForeignPlaceholders) {
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i)
        lines.push_back(Numbered("T", i));
    // Index 8 uses %s where the built-in line uses %d. The line is refused, and the schedule label
    // formats the built-in line with 3.
    lines[8] = "Every %s hours"; // another placeholder than the built-in line's
    UseLanguage("langX.xml", LanguageWithLines(lines));
    // Action 2 with a length of 3 makes the schedule label show the every-hours line.
    Store([](TRegistry &r) {
        r.WriteInteger("cfg_Action", 2);
        r.WriteInteger("cfg_TimeLenght", 3);
    });
    TMainForm &f = Start();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(f.Msg(0), "T0");
    EXPECT_EQ(f.Msg(9), "T9");
    EXPECT_EQ(f.Msg(8), "A cada %d hora(s).") << "a line with other placeholders is not taken";
    EXPECT_EQ(Text(f.ui->Atualization), "A cada 3 hora(s).");
    // The file gives indices 0 to 9, so index 10 and everything after it keep the built-in lines.
    EXPECT_EQ(f.Msg(10), "A cada conexão.") << "lines past the list stay built-in";
    EXPECT_EQ(f.Msg(56), "Tema em uso : ");
    EXPECT_TRUE(f.ActionManager->Started());
}

TEST_F(AgentLanguageTest, LongListChangesNothingPastTheTable) {
    std::vector<std::string> lines(70, "L");
    UseLanguage("langL.xml", LanguageWithLines(lines));
    TMainForm &f = Start();
    EXPECT_EQ(f.Msg(0), "L");
    EXPECT_EQ(f.Msg(57), "");
    EXPECT_TRUE(f.ActionManager->Started());
}

TEST_F(AgentLanguageTest, BadLanguageFileWarnsOnceAndStartUpGoesOn) {
    struct Case {
        const char *name;
        std::optional<std::string> bytes;
    };
    // The cases are a missing file, truncated XML, a parent-relative name and an absolute name. No
    // file is written for the last two.
    const Case cases[] = {
        {"langMissing.xml", std::nullopt},
        {"langBad.xml", std::string("<applang><agent caption=\"x\">")},
        {"../langEN.xml", std::nullopt},
        {"/etc/hostname", std::nullopt},
    };
    for (const Case &c : cases) {
        testing_support::ScopedConfigHome home;
        UseLanguage(c.name, c.bytes);
        // Boxes from the previous case are cleared, and an Ok answer is queued for the one
        // expected warning.
        m_dialogs->boxes.clear();
        m_dialogs->Answer(mrOk);
        TMainForm &f = Start();
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << c.name;
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtWarning) << c.name;
        EXPECT_EQ(f.Msg(0), "Conectado.") << c.name;
        EXPECT_EQ(Text(f.ui->BtnClose), "&Sair") << c.name;
        EXPECT_TRUE(f.ActionManager->Started()) << c.name << ": the start-up goes on";
        EXPECT_FALSE(Application()->Terminated()) << c.name;
        // The form is released so the next case's Start builds a new one.
        m_form.reset();
    }
}

// With the agent switched off, the warning still appears once and the application still ends.
TEST_F(AgentLanguageTest, SwitchedOffAgentWithABadLanguageFileStillEnds) {
    UseLanguage("langMissing.xml");
    Store([](TRegistry &r) { r.WriteBool("cfg_Activate", false); });
    m_dialogs->Answer(mrOk);
    Start();
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_TRUE(Application()->Terminated());
}

TEST_F(AgentLanguageTest, ShortMenuListKeepsTheBuiltInEntries) {
    // The menu list has one line where five are expected. The message table is already filled from
    // it when reading stops, and the four remaining tray items keep their built-in captions, so
    // Sair stays "&Sair".
    UseLanguage("langM.xml", std::string("<applang><agent caption=\"x\"><agent_popup><line>Update</line></agent_popup>"
                                         "<agent_text><line>Online.</line></agent_text></agent></applang>"));
    m_dialogs->Answer(mrOk);
    TMainForm &f = Start();
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(f.Msg(0), "Online.") << "the message table is set before the short menu list stops";
    EXPECT_EQ(f.ui->Atualizaragora->text().toStdString(), "Update");
    EXPECT_EQ(f.ui->Sair->text().toStdString(), "&Sair");
    EXPECT_TRUE(f.ActionManager->Started());
}

TEST_F(AgentLanguageTest, TextsTheFileLacksOrGivesEmptyKeepTheBuiltInOnes) {
    // The built-in captions first.
    std::vector<std::string> builtIn;
    const auto shown = [this](TMainForm &f) {
        std::vector<std::string> texts;
        for (QWidget *w :
             std::initializer_list<QWidget *>{f.ui->Lbl_Headline, f.ui->Lbl_Conn, f.ui->Lbl_Atual, f.ui->Lbl_Order,
                                              f.ui->Lbl_LastUp, f.ui->Lbl_Image, f.ui->Lbl_imagesCount,
                                              f.ui->Lbl_Priority, f.ui->BtnMinimize, f.ui->BtnCancel, f.ui->BtnClose})
            texts.push_back(Text(w));
        for (QAction *a : {f.ui->Atualizaragora, f.ui->Restaurar, f.ui->Sobre, f.ui->Sair})
            texts.push_back(a->text().toStdString());
        return texts;
    };
    {
        // An empty name writes no file, so these captions are the reference the cases below must
        // match.
        UseLanguage("");
        builtIn = shown(Start());
        m_form.reset();
    }
    // An empty agent element (whose missing menu list is reported, as a short
    // one is), and one whose captions and items are all empty.
    const std::pair<const char *, std::size_t> files[] = {
        {"<applang><agent/></applang>", 1},
        {"<applang><agent caption=\"\"><agent_headline caption=\"\"/><agent_conn caption=\"\"/>"
         "<agent_minimize caption=\"\"/><agent_cancel caption=\"\"/><agent_exit caption=\"\"/>"
         "<agent_popup><line/><line></line><line/><line/><line/></agent_popup>"
         "<agent_text><line/><line>Offline.</line></agent_text></agent></applang>",
         0},
    };
    // Each file is paired with its expected warning count. The bare agent element gives one
    // warning for its missing menu list; the all-empty one gives none.
    for (const auto &[file, warnings] : files) {
        testing_support::ScopedConfigHome home;
        UseLanguage("langE.xml", std::string(file));
        m_dialogs->boxes.clear();
        // An answer is queued only when a box is expected.
        if (warnings)
            m_dialogs->Answer(mrOk);
        TMainForm &f = Start();
        EXPECT_EQ(m_dialogs->boxes.size(), warnings) << file;
        EXPECT_EQ(shown(f), builtIn) << file;
        EXPECT_EQ(f.Msg(0), "Conectado.") << file;
        EXPECT_EQ(f.Msg(1), std::string(file).find("Offline.") != std::string::npos ? "Offline." : "Desconectado.");
        EXPECT_TRUE(f.ActionManager->Started()) << file;
        m_form.reset();
    }
}

TEST_F(AgentLanguageTest, LongMessageListReadsOnlyTheLinesOfTheTable) {
    // Tens of thousands of items, as a file just within the size limit holds.
    std::vector<std::string> lines;
    for (int i = 0; i < 57; ++i)
        lines.push_back(Numbered("L", i));
    std::string xml = LanguageWithLines(lines);
    std::string filler;
    // This adds empty items up to 74000 in all, after the 57 numbered ones. They are inserted
    // before the closing agent_text tag.
    for (int i = 57; i < 74000; ++i)
        filler += "<line/>";
    xml.insert(xml.find("</agent_text>"), filler);
    // The document must stay within the size limit, or the test would exercise the size check
    // instead of the line count.
    ASSERT_LE(xml.size(), MaxLanguageDocumentSize);
    UseLanguage("langLong.xml", xml);
    TMainForm &f = Start();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(f.Msg(0), "L0");
    EXPECT_EQ(f.Msg(56), "L56");
    EXPECT_EQ(f.Msg(57), "");
    // The menu list still comes from the popup lines, whatever the size of agent_text.
    EXPECT_EQ(f.ui->Sair->text().toStdString(), "X");
    EXPECT_TRUE(f.ActionManager->Started());
}

TEST_F(AgentLanguageTest, LinesShownWithoutFormattingTakeAPercentSign) {
    // The list is as long as the built-in table. Its empty entries keep their built-in lines.
    std::vector<std::string> lines(AgentMessageLines().size());
    lines[msgRandom] = "Random 100%";
    lines[msgPriorityMedium] = "Medium (50%)";
    // After %d becomes 3, the literal "(100%)" must survive formatting intact.
    lines[msgEveryHours] = "Every %d hours (100%)";
    UseLanguage("langP.xml", LanguageWithLines(lines));
    // Order 1, priority 1 and action 2 select the random, medium and every-hours lines for the
    // three labels.
    Store([](TRegistry &r) {
        r.WriteInteger("cfg_Order", 1);
        r.WriteInteger("cfg_Priority", 1);
        r.WriteInteger("cfg_Action", 2);
        r.WriteInteger("cfg_TimeLenght", 3);
    });
    TMainForm &f = Start();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(Text(f.ui->Order), "Random 100%");
    EXPECT_EQ(Text(f.ui->DownPriority), "Medium (50%)");
    EXPECT_EQ(Text(f.ui->Atualization), "Every 3 hours (100%)");
    EXPECT_TRUE(f.ActionManager->Started());
}
