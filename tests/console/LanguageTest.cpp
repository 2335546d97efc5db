// The language file at start-up: every target of the table, partial and
// mismatched lists, files that cannot be loaded, and the 8-bit encodings.

#include "console/LanguageTargets.h"
#include "console/SpyConnection.h"
#include "console/Version.h"
#include "tests/console/ConsoleTestBase.h"
#include "ui_Main.h"

#include "tests/support/Numbered.h"
#include "tests/support/ShownText.h"

#include "platform/VersionInfo.h"
#include "shared/LanguageDocument.h"
#include "shared/WinRegistry.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

using namespace platform;
using testing_support::Numbered;

namespace {

std::string Fixture(const std::string &name) {
    // Reads a fixture whole and in binary mode from the folder named by MURALTO_FIXTURES.
    std::ifstream in(std::string(std::getenv("MURALTO_FIXTURES")) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The text a row of the complete fixture carries.
std::string Expected(const TLangTarget &row) {
    // The complete fixture follows a fixed scheme: captions are constant, and list items end with
    // their row's item number, so a FileLine row with item 3 expects "Ficheiro 3" and a
    // ToolbarHint row with item 0 expects "Dica 0".
    const std::string i = std::to_string(row.item);
    switch (row.source) {
    case TLangSource::FileCaption: return "&Ficheiro";
    case TLangSource::FileLine: return "Ficheiro " + i;
    case TLangSource::BrowserCaption: return "&Navegação";
    case TLangSource::BrowserLine: return "Navegação " + i;
    case TLangSource::HelpCaption: return "Aj&uda";
    case TLangSource::HelpLine: return "Ajuda " + i;
    case TLangSource::MenuSetup: return "Definições…";
    case TLangSource::MenuApply: return "Aplicar fundo";
    case TLangSource::MenuTheme: return "Temas & cores";
    case TLangSource::PopupLine: return "Menu " + i;
    case TLangSource::ToolbarHint: return "Dica " + i;
    }
    // Reached only for a source value that none of the cases above names.
    return {};
}

class Language : public ConsoleTestBase {
protected:
    // The version resource that StartWithLanguage registers is cleared only after the base class
    // has shut the console down.
    void TearDown() override {
        ConsoleTestBase::TearDown();
        RegisterVersionResource(nullptr);
    }
    // Starts the console with cfg_lang naming a file of the program folder
    // holding bytes (no file when bytes is empty).
    TConsole &StartWithLanguage(const std::string &name, const std::string &bytes) {
        // With empty bytes no file is written, yet cfg_lang still names it, so the console looks
        // for a file that is not there.
        if (!bytes.empty())
            m_folder.Write(name, bytes);
        // The value is written before Start, because the console reads cfg_lang while it starts.
        TWinRegistry registry(HKEY_CURRENT_USER, "Software\\Muralto\\", {"cfg_lang|" + name + "|String"});
        EXPECT_TRUE(registry.WriteAll());
        // Registered before Start so that the version text built at start-up has a resource to
        // read; TearDown unregisters it.
        RegisterConsoleVersion();
        return Start();
    }
    // What a target shows now.
    static std::string Shown(TConsole &c, const TLangTarget &row) {
        // Targets are found by object name; a target that is not found gives a marker text that
        // matches no expected text, so the failure names the missing target.
        QObject *target = c.findChild<QObject *>(row.target);
        if (!target)
            return "<missing " + std::string(row.target) + ">";
        // Tool hints are read from the widget's tooltip through ShownToolTip. Any other target
        // that is not a QMenu is cast to QAction without a check, so every other row of the table
        // must name an action.
        if (row.source == TLangSource::ToolbarHint)
            return testing_support::ShownToolTip(static_cast<QWidget *>(target)->toolTip());
        if (auto *menu = qobject_cast<QMenu *>(target))
            return menu->title().toStdString();
        return static_cast<QAction *>(target)->text().toStdString();
    }
    // What each target shows in a console started without a language file.
    std::vector<std::string> BuiltInTexts() {
        // No cfg_lang value has been written at this point, so this console shows the built-in
        // texts; resetting it afterwards lets the caller start a console of its own.
        std::vector<std::string> texts;
        TConsole &plain = Start();
        for (const TLangTarget &row : ConsoleLanguageTargets())
            texts.push_back(Shown(plain, row));
        m_console.reset();
        return texts;
    }
    void ExpectStartUpFinished(TConsole &c) {
        // Start-up counts as finished when the version text is set and the spy connection exists
        // and is not terminated.
        EXPECT_FALSE(FileDescriptor.FileVersion.empty());
        ASSERT_TRUE(c.SpyConnection);
        EXPECT_FALSE(c.SpyConnection->Terminated());
    }
};

} // namespace

TEST_F(Language, CompleteFileChangesEveryTarget) {
    // The built-in texts first, so that each row is seen to change.
    const std::vector<std::string> builtIn = BuiltInTexts();
    TConsole &c = StartWithLanguage("lang_complete.xml", Fixture("lang_complete.xml"));
    EXPECT_TRUE(m_dialogs->boxes.empty());
    ASSERT_TRUE(c.LangXML);
    const auto &rows = ConsoleLanguageTargets();
    // The count of rows is pinned, so adding or removing a target in the table means updating this
    // number too.
    EXPECT_EQ(rows.size(), 22u + 7u + 16u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(Shown(c, rows[i]), Expected(rows[i])) << rows[i].target;
        // Every row must differ from its built-in text, so a fixture text equal to the built-in
        // one would hide whether it was applied, and the test rejects it.
        EXPECT_NE(Shown(c, rows[i]), builtIn[i]) << rows[i].target;
    }
    // Each of the 88 message lines must begin with "Linha n " including the trailing space, so
    // that "Linha 1 " cannot match the line "Linha 10 …".
    for (int n = 0; n < 88; ++n)
        EXPECT_EQ(c.Msg(n).substr(0, ("Linha " + std::to_string(n) + " ").size()), "Linha " + std::to_string(n) + " ")
            << n;
    // The version word is the file's, and the hint in the status bar is the file's text.
    EXPECT_EQ(FileDescriptor.FileVersion, "Linha 44 traduzida 2.0.3.10");
    // Sending Enter to the back button makes the console put that button's hint into status panel
    // 1.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(c.ui->Nav_Back, &enter);
    EXPECT_EQ(c.StatusBar->PanelText(1), "Dica 0");
    // A caption "-" stays a caption; "&" stays the mnemonic marker.
    EXPECT_FALSE(c.ui->Sair->isSeparator());
    ExpectStartUpFinished(c);
}

TEST_F(Language, ShortFileListKeepsTheRestAndStartUpFinishes) {
    // The last item of the file menu is cut out, so the file's file-menu list is one item short of
    // the table.
    std::string text = Fixture("lang_complete.xml");
    const std::string full = "<line>-</line><line>Ficheiro 8</line></file>";
    ASSERT_NE(text.find(full), std::string::npos);
    text.replace(text.find(full), full.size(), "<line>-</line></file>");
    TConsole &c = StartWithLanguage("lang_short.xml", text);
    // Items the short list still covers take the file's texts, while the exit item it no longer
    // reaches keeps its built-in "&Sair".
    EXPECT_EQ(c.ui->Arquivos->title().toStdString(), "&Ficheiro");
    EXPECT_EQ(c.ui->Novo->text().toStdString(), "Ficheiro 0");
    EXPECT_EQ(c.ui->ArquivoPasta->text().toStdString(), "Ficheiro 6");
    EXPECT_EQ(c.ui->Sair->text().toStdString(), "&Sair");
    // Everything after the short list is applied too.
    EXPECT_EQ(c.ui->Anterior->text().toStdString(), "Navegação 0");
    EXPECT_EQ(c.Msg(72), "Linha 72 traduzida");
    EXPECT_TRUE(m_dialogs->boxes.empty());
    ExpectStartUpFinished(c);
}

TEST_F(Language, MessageListOfTenItems) {
    // The file's message list holds ten items: messages 0 to 9 come from the file and messages 10
    // to 87 keep the built-in table.
    TConsole &c = StartWithLanguage(
        "lang_ten.xml", "<?xml version=\"1.0\"?><applang><main><textlines>"
                        "<line>L0</line><line>L1</line><line>L2</line><line>L3</line><line>L4</line>"
                        "<line>Muralto %s [ %s ] traduzido</line><line>L6</line><line>L7</line><line>L8</line>"
                        "<line>L9</line></textlines></main></applang>");
    EXPECT_EQ(c.Msg(0), "L0");
    EXPECT_EQ(c.Msg(5), "Muralto %s [ %s ] traduzido");
    EXPECT_EQ(c.Msg(9), "L9");
    // ConsoleMessageLines is the built-in message table, indexed by message number.
    for (int n = 10; n < 88; ++n)
        EXPECT_EQ(c.Msg(n), ConsoleMessageLines()[static_cast<std::size_t>(n)]) << n;
    EXPECT_EQ(c.Msg(72), "Ocupado!");
    // Menus the file does not name keep their texts where it holds no list item.
    EXPECT_EQ(c.ui->Sair->text().toStdString(), "&Sair");
    ExpectStartUpFinished(c);
}

TEST_F(Language, LineWithOtherPlaceholdersKeepsTheBuiltInLine) {
    TConsole &c = StartWithLanguage("lang_ph.xml",
                                    "<?xml version=\"1.0\"?><applang><main><textlines>"
                                    "<line>A</line><line>B</line><line>C</line><line>D</line><line>E</line>"
                                    "<line>Muralto %d</line><line>F</line><line>G</line><line>H</line><line>I</line>"
                                    "<line>J</line><line>%d x %d [%s]</line></textlines></main></applang>");
    EXPECT_EQ(c.Msg(4), "E");
    EXPECT_EQ(c.Msg(5), "Muralto %s [ %s ]");
    EXPECT_EQ(c.Msg(11), "%s [%d x %d]");
    EXPECT_EQ(c.FormatCaption("Praias"), "Muralto Versão: 2.0.3.10 [ Praias ]");
}

TEST_F(Language, TextsTheFileLacksOrGivesEmptyKeepTheBuiltInOnes) {
    // Of all the targets, only the five listed below take the file's texts. Every other target
    // keeps its built-in text: this covers empty or blank items, titles that are empty, blank or
    // missing, and the file-menu title the file gives only as a caption attribute.
    const std::vector<std::string> builtIn = BuiltInTexts();
    // The file menu's title in a lower-case "caption", the other titles empty,
    // blank or missing, and empty or blank items in every list.
    TConsole &c = StartWithLanguage("lang_gaps.xml",
                                    "<?xml version=\"1.0\"?><applang><main><menu>"
                                    "<file caption=\"&amp;File\"><line>New</line><line></line></file>"
                                    "<browser Caption=\"Browser\"><line/><line>Forward</line></browser>"
                                    "<setup></setup><apply/><theme>  \t </theme>"
                                    "<help caption=\"  \"><line>Help</line></help></menu>"
                                    "<menupopup><line>   </line><line>Down</line></menupopup>"
                                    "<toolbar_hint><line/><line>Next</line></toolbar_hint>"
                                    "<textlines><line></line><line>Updated.</line></textlines></main></applang>");
    EXPECT_TRUE(m_dialogs->boxes.empty());
    const auto &rows = ConsoleLanguageTargets();
    const std::map<std::string, std::string> translated = {
        {"Novo", "New"}, {"Proximo", "Forward"}, {"Ajuda_Item", "Help"}, {"MoveDown", "Down"}, {"Nav_Next", "Next"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto given = translated.find(rows[i].target);
        EXPECT_EQ(Shown(c, rows[i]), given == translated.end() ? builtIn[i] : given->second) << rows[i].target;
    }
    // An empty first message keeps the built-in message 0, and the non-empty second one replaces
    // message 1.
    EXPECT_EQ(c.Msg(0), ConsoleMessageLines()[0]);
    EXPECT_EQ(c.Msg(1), "Updated.");
    // Every menu stays on the bar, where the mouse reaches it.
    c.show();
    QCoreApplication::processEvents();
    for (QAction *entry : {c.ui->Arquivos->menuAction(), c.ui->Navegador->menuAction(), c.ui->Configuracoes,
                           c.ui->Temas->menuAction(), c.ui->Ajuda->menuAction()}) {
        EXPECT_FALSE(entry->text().isEmpty()) << entry->objectName().toStdString();
        EXPECT_GT(c.ui->MainMenu->actionGeometry(entry).width(), 0) << entry->text().toStdString();
    }
    ExpectStartUpFinished(c);
}

TEST_F(Language, LongMessageListReadsOnlyTheLinesOfTheTable) {
    // Tens of thousands of items, as a file just within the size limit holds:
    // only the table's 88 lines are read.
    std::string xml = "<?xml version=\"1.0\"?><applang><main><textlines>";
    for (int n = 0; n < 88; ++n)
        xml += "<line>L" + std::to_string(n) + "</line>";
    // 88 real lines followed by empty items up to 74,000; the assertion keeps the document within
    // the loader's size limit, so the test exercises the reading of a long list and not the size
    // check.
    constexpr int kItems = 74000;
    for (int n = 88; n < kItems; ++n)
        xml += "<line/>";
    xml += "</textlines></main></applang>";
    ASSERT_LE(xml.size(), MaxLanguageDocumentSize);
    TConsole &c = StartWithLanguage("lang_long.xml", xml);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    for (int n : {0, 44, 72, 77})
        EXPECT_EQ(c.Msg(n), Numbered("L", n));
    // A message number past the table's 88 lines gives an empty text; the file's item 88 is never
    // read.
    EXPECT_EQ(c.Msg(88), "");
    ExpectStartUpFinished(c);
}

// One bad language file: a name for cfg_lang and its bytes, where empty bytes mean the file is not
// written.
struct BadFile {
    const char *name;
    const char *bytes; // empty: no file
};

class BadLanguageFile : public Language, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadLanguageFile, BuiltInTextsOneWarningAndStartUpGoesOn) {
    // The answer is set before start-up, because the warning is shown while the console starts.
    m_dialogs->Answer(mrOk);
    TConsole &c = StartWithLanguage(GetParam().name, GetParam().bytes);
    // Exactly one box, a warning naming the file; the console then keeps no document, shows the
    // built-in texts and builds the version text from the built-in line.
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtWarning);
    EXPECT_NE(m_dialogs->boxes[0].text.find(GetParam().name), std::string::npos);
    EXPECT_FALSE(c.LangXML);
    EXPECT_EQ(c.ui->Sair->text().toStdString(), "&Sair");
    EXPECT_EQ(c.Msg(72), "Ocupado!");
    EXPECT_EQ(FileDescriptor.FileVersion, "Versão: 2.0.3.10");
    ExpectStartUpFinished(c);
}

// The three cases are a missing file, a document cut off before its end, and a well-formed
// document with a different root element.
INSTANTIATE_TEST_SUITE_P(
    Files, BadLanguageFile,
    ::testing::Values(BadFile{"lang_missing.xml", ""}, BadFile{"lang_broken.xml", "<applang><main>"},
                      BadFile{"lang_root.xml", "<?xml version=\"1.0\"?><muralto><sysdef/></muralto>"}));

TEST_F(Language, EmptyNameLoadsNothing) {
    // No cfg_lang value is written, so the language name stays empty, no document is loaded and no
    // warning is shown.
    TConsole &c = Start();
    EXPECT_TRUE(c.Cfg.Lang.empty());
    EXPECT_FALSE(c.LangXML);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(c.Msg(72), "Ocupado!");
}

TEST_F(Language, EightBitFilesShowTheirAccentedLetters) {
    {
        // The Windows-1252 and Latin-1 fixtures must both show the same accented letters as UTF-8
        // text; the euro sign is checked only in the Windows-1252 case.
        TConsole &c = StartWithLanguage("lang_cp1252.xml", Fixture("lang_cp1252.xml"));
        EXPECT_TRUE(m_dialogs->boxes.empty());
        EXPECT_EQ(c.ui->Navegador->title().toStdString(), "Navegação");
        EXPECT_EQ(c.ui->Proximo->text().toStdString(), "Próximo");
        EXPECT_EQ(c.ui->Configuracoes->text().toStdString(), "Configurações…");
        EXPECT_EQ(c.Msg(1), "Preço: 5 €");
        // The file has no tool hints: the built-in ones stay.
        EXPECT_EQ(c.ui->Nav_Back->toolTip().toStdString(), "Voltar");
        ExpectStartUpFinished(c);
        // The first console is freed while its reference is still in scope, before the second
        // console starts.
        m_console.reset();
    }
    TConsole &c = StartWithLanguage("lang_latin1.xml", Fixture("lang_latin1.xml"));
    EXPECT_EQ(c.ui->Configuracoes->text().toStdString(), "Configurações");
    EXPECT_EQ(c.Msg(0), "Atenção: não há conexão.");
}

TEST_F(Language, HintsThatLookLikeMarkupShowAsPlainText) {
    TConsole &c = StartWithLanguage("lang_markup.xml",
                                    "<?xml version=\"1.0\"?><applang><main><toolbar_hint>"
                                    "<line>&lt;b&gt;Voltar&lt;/b&gt; &lt;a href='file:///'&gt;x&lt;/a&gt;</line>"
                                    "</toolbar_hint></main></applang>");
    // The file escapes the markup, so the tooltip and the status panel show the angle brackets as
    // plain characters and the link is never rendered.
    EXPECT_EQ(testing_support::ShownToolTip(c.ui->Nav_Back->toolTip()), "<b>Voltar</b> <a href='file:///'>x</a>");
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(c.ui->Nav_Back, &enter);
    EXPECT_EQ(c.StatusBar->PanelText(1), "<b>Voltar</b> <a href='file:///'>x</a>");
}
