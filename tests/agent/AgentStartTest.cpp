/*
 * Tests the agent window's start-up: how an image set file becomes the picture list, the combo box
 * and the tray menu; which missing or unreadable inputs end the agent after an error box; and the
 * window's caption, icon, menu, size and close behaviour. Each test stores settings the way the
 * console does with Store or StoreImageSet, builds the form with Start, and then checks the fake
 * dialogs' recorded boxes, Application()->Terminated() and the form's members. A test that expects
 * a box queues an mrOk answer before Start, because the box appears inside the constructor.
 * ImageSetTable runs each case of kSetCases as its own test, named after the case.
 */
#include "tests/agent/AgentTestBase.h"
#include "tests/support/AboutBoxIcon.h"
#include "tests/support/OversizedImageSets.h"

#include "agent/ActionManager.h"
#include "agent/AgentMessages.h"
#include "agent/AgentVersion.h"
#include "agent/WallPaper.h"

#include "ui_MainService.h"

#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/gui/Application.h"
#include "shared/ImageSetFile.h"
#include "shared/Unt_Progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

using namespace platform;

namespace {

// Holds one tray-menu action's object name, shown text and data, so a mismatch in any of the three
// fails one equality check.
struct MenuEntry {
    std::string name;
    std::string caption; // as the menu holds it ("&&" shows one "&")
    std::string entry;   // the item's data: the entry as the file holds it
    bool operator==(const MenuEntry &) const = default;
};

// Lets gtest print a MenuEntry in a failure message instead of its raw bytes.
std::ostream &operator<<(std::ostream &os, const MenuEntry &e) {
    return os << e.name << " '" << e.caption << "' -> '" << e.entry << "'";
}

// images is the expected Images list and also the expected combo contents. menu is the expected
// list of entries after the separator N1.
struct SetCase {
    const char *name;
    std::optional<std::string> bytes; // none: the file is missing
    std::vector<std::string> images;
    std::vector<MenuEntry> menu;
    bool unreadable; // the error box, then the end
};

class ImageSetTable : public AgentTestBase, public ::testing::WithParamInterface<SetCase> {};

// Each line is a flag, a '|' and an entry, and only lines marked checked are taken. A menu name
// keeps the line's index in the file, so the third line is MenuItem_2. A caption doubles '&' so
// the menu shows it literally, while the data keeps the entry as the file holds it. A lone "1|"
// still yields one empty entry. A line starting with 0 counts as checked when "1|" appears later
// in it, and its entry is still everything after the first '|'. The Windows1252 bytes must come
// out as the UTF-8 text of the expectations.
const SetCase kSetCases[] = {
    {"ThreeLinesWithAmpersand",
     "1|C:\\a.jpg\r\n0|C:\\b.jpg\r\n1|D:\\x&y.jpg\r\n",
     {"C:\\a.jpg", "D:\\x&y.jpg"},
     {{"MenuItem_0", "C:\\a.jpg", "C:\\a.jpg"}, {"MenuItem_2", "D:\\x&&y.jpg", "D:\\x&y.jpg"}},
     false},
    {"StarIsAnOrdinaryCharacter",
     "1|/home/u/a*b.jpg\n",
     {"/home/u/a*b.jpg"},
     {{"MenuItem_0", "/home/u/a*b.jpg", "/home/u/a*b.jpg"}},
     false},
    {"AllUnchecked", "0|C:\\a.jpg\r\n0|C:\\b.jpg\r\n", {}, {}, false},
    {"Empty", "", {}, {}, false},
    {"Missing", std::nullopt, {}, {}, true},
    {"OnlyTheFlag", "1|\r\n", {""}, {{"MenuItem_0", "", ""}}, false},
    {"CheckedMarkInsideAnUncheckedUrl",
     "0|http://www.a.com/x1|y.jpg\r\n",
     {"http://www.a.com/x1|y.jpg"},
     {{"MenuItem_0", "http://www.a.com/x1|y.jpg", "http://www.a.com/x1|y.jpg"}},
     false},
    {"Windows1252",
     std::string("1|C:\\Imagens\\P\xF4r do sol.jpg\r\n0|C:\\Imagens\\Cora\xE7\xE3o \x96 praia.bmp\r\n"
                 "1|http://www.example.com/f\xEAte.jpg\r\n"),
     {"C:\\Imagens\\Pôr do sol.jpg", "http://www.example.com/fête.jpg"},
     {{"MenuItem_0", "C:\\Imagens\\Pôr do sol.jpg", "C:\\Imagens\\Pôr do sol.jpg"},
      {"MenuItem_2", "http://www.example.com/fête.jpg", "http://www.example.com/fête.jpg"}},
     false},
};

} // namespace

TEST_P(ImageSetTable, PictureListComboAndMenu) {
    const SetCase &c = GetParam();
    if (c.bytes) {
        StoreImageSet(*c.bytes);
    } else {
        // The set is switched on, but its path names a file that is never written, so the file is
        // missing.
        Store([&](TRegistry &r) {
            r.WriteBool("cfg_Activate", true);
            r.WriteString("cfg_FileInUse", m_folder.Folder() + "gone.mrl");
        });
    }
    if (c.unreadable)
        m_dialogs->Answer(mrOk);
    TMainForm &form = Start();

    EXPECT_EQ(form.Images, c.images);
    std::vector<std::string> combo;
    // The combo is read back by index so its order can be compared with Images.
    for (int i = 0; i < form.ui->WallpaperList->Count(); ++i)
        combo.push_back(form.ui->WallpaperList->Item(i));
    EXPECT_EQ(combo, c.images) << "the combo holds the entries as the file does";
    std::vector<MenuEntry> menu;
    for (QAction *a : PictureEntries(form))
        menu.push_back({a->objectName().toStdString(), a->text().toStdString(), a->data().toString().toStdString()});
    EXPECT_EQ(menu, c.menu);
    // The ImagesAvailable label shows the number of checked entries as decimal text.
    EXPECT_EQ(form.ui->ImagesAvailable->text().toStdString(), std::to_string(c.images.size()));

    if (c.unreadable) {
        ASSERT_EQ(m_dialogs->boxes.size(), 1u);
        EXPECT_EQ(m_dialogs->boxes[0].text, "Erro ao carregar arquivo de imagens.");
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
        EXPECT_TRUE(Application()->Terminated());
    } else {
        EXPECT_TRUE(m_dialogs->boxes.empty());
        EXPECT_FALSE(Application()->Terminated());
        // ActionManager is checked before it is dereferenced, so a missing worker fails here
        // instead of crashing.
        ASSERT_TRUE(form.ActionManager);
        EXPECT_TRUE(form.ActionManager->Started()) << "a complete start-up starts the worker";
    }
}

INSTANTIATE_TEST_SUITE_P(Agent, ImageSetTable, ::testing::ValuesIn(kSetCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A directory named like a set exists but is no regular file, so loading it must fail with
// msgSetUnreadable, an empty list and the end of the agent.
TEST_F(AgentTestBase, ImageSetThatIsNoRegularFileIsNotRead) {
    const std::string folder = m_folder.Folder() + "folder.mrl";
    std::filesystem::create_directory(folder);
    Store([&](TRegistry &r) {
        r.WriteBool("cfg_Activate", true);
        r.WriteString("cfg_FileInUse", folder);
    });
    m_dialogs->Answer(mrOk);
    TMainForm &form = Start();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, form.Msg(msgSetUnreadable));
    EXPECT_TRUE(form.Images.empty());
    EXPECT_TRUE(Application()->Terminated());
}

TEST_F(AgentTestBase, ImageSetsBeyondTheLimitsAreRefusedWithTheirReason) {
    // Each oversized set is stored under its own ScopedConfigHome with a fresh box record and a
    // fresh answer. The expected text is msgSetUnreadable, a "\r", the quoted path and the case's
    // reason.
    for (const testing_support::TOversizedImageSet &k : testing_support::OversizedImageSets("/a.jpg")) {
        testing_support::ScopedConfigHome home;
        const std::string path = StoreImageSet(k.bytes);
        m_dialogs->boxes.clear();
        m_dialogs->Answer(mrOk);
        TMainForm &form = Start();
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.name;
        EXPECT_EQ(m_dialogs->boxes[0].text, form.Msg(msgSetUnreadable) + "\rO arquivo de imagens \"" + path +
                                                "\" não pode ser carregado: " + k.reason);
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
        EXPECT_TRUE(form.Images.empty()) << k.name;
        EXPECT_TRUE(Application()->Terminated());
        // The form is destroyed and the end flag cleared, so the next case's Start begins from a
        // running application.
        m_form.reset();
        Application()->ClearTerminated();
    }
}

TEST_F(AgentTestBase, ASetLargerThanTheOldLimitOpens) {
    // Five megabytes in six hundred lines of long addresses: the console
    // opens it, so the agent does too.
    std::string bytes;
    // Each line is about 8,030 bytes, so 600 lines come to about 4.8 MB, which is what the
    // assertion on the 4 MiB mark relies on.
    for (int i = 0; i < 600; ++i)
        bytes += "1|http://www.example.com/" + std::string(8000, 'a') + std::to_string(i) + ".jpg\r\n";
    ASSERT_GT(bytes.size(), 4u * 1024 * 1024);
    StoreImageSet(bytes);
    TMainForm &form = Start();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(form.Images.size(), 600u);
    EXPECT_EQ(form.ui->WallpaperList->Count(), 600);
    EXPECT_FALSE(Application()->Terminated());
}

TEST_F(AgentTestBase, ALargeSetHasItsMenuEntriesInSubmenusOfAThousand) {
    // 2,600 lines, every fourth one unchecked: 1,950 picture entries.
    std::string bytes;
    for (int i = 0; i < 2600; ++i)
        bytes += std::string(i % 4 == 3 ? "0|" : "1|") + "/fotos/f" + std::to_string(i) + (i == 2001 ? "&x" : "") +
                 ".jpg\r\n";
    StoreImageSet(bytes);
    TMainForm &form = Start();
    ASSERT_EQ(form.Images.size(), 1950u);
    const std::vector<QAction *> groups = PictureEntries(form);
    // Entries are grouped by a thousand, so 1,950 entries give two submenus labelled by their
    // first and last positions.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->text(), "1 - 1000");
    EXPECT_EQ(groups[1]->text(), "1001 - 1950");
    // A submenu holds its entries once it is opened, and the same ones each
    // time it opens.
    std::vector<QAction *> entries;
    for (QAction *group : groups) {
        ASSERT_TRUE(group->menu()) << group->text().toStdString();
        // OpenSubmenu returns nothing when the submenu never shows, so an empty result means its
        // entries were not built on opening. The second opening is compared by QAction pointer, so
        // it must give the same objects.
        const std::vector<QAction *> inGroup = OpenSubmenu(group);
        ASSERT_FALSE(inGroup.empty()) << group->text().toStdString() << " showed no entries";
        EXPECT_EQ(OpenSubmenu(group), inGroup) << group->text().toStdString() << " opened again";
        entries.insert(entries.end(), inGroup.begin(), inGroup.end());
    }
    ASSERT_EQ(entries.size(), 1950u);
    EXPECT_EQ(groups[0]->menu()->actions().size(), 1000);
    // Each entry keeps its line's name, its caption and its picture, in list
    // order.
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int line = static_cast<int>(k / 3 * 4 + k % 3);
        ASSERT_EQ(entries[k]->objectName().toStdString(), "MenuItem_" + std::to_string(line));
        ASSERT_EQ(entries[k]->data().toString().toStdString(), form.Images[k]);
        ASSERT_EQ(entries[k]->text().toStdString(), line == 2001 ? "/fotos/f2001&&x.jpg" : form.Images[k]);
    }
    // An entry of a submenu is handled as any entry is: here refused, while
    // a job runs.
    form.State = stJobRunning;
    // Entry 1500 lies in the second submenu, and stJobRunning makes the agent refuse it with
    // "Ocupado!" in status panel 1.
    entries[1500]->trigger();
    EXPECT_EQ(form.ConStatus->PanelText(1), "Ocupado!");
    form.State = stIdle;
    EXPECT_EQ(form.TrayIcon->PopupMenu(), form.Popup);
}

// With neither a set nor a theme stored, the agent shows an information box with only an OK button
// and then ends.
TEST_F(AgentTestBase, NeitherSetNorThemeShowsTheNoPicturesTextThenEnds) {
    Store([](TRegistry &r) { r.WriteBool("cfg_Activate", true); });
    m_dialogs->Answer(mrOk);
    TMainForm &form = Start();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text,
              "Nenhum arquivo de imagens a ser carregado \r ou tema selecionado \r\r Trayvo será fechado!");
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtInformation);
    EXPECT_EQ(m_dialogs->boxes[0].buttons, unsigned(mbOK));
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_TRUE(form.Images.empty());
}

// A theme alone is enough to start: no box, an empty picture list, and the FileInUse label shows
// the theme's name.
TEST_F(AgentTestBase, ThemeWithoutSetStartsWithAnEmptyList) {
    Store([](TRegistry &r) {
        r.WriteBool("cfg_Activate", true);
        r.WriteString("cfg_theme", "Natureza");
    });
    TMainForm &form = Start();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_TRUE(form.Images.empty());
    EXPECT_TRUE(PictureEntries(form).empty());
    EXPECT_EQ(form.ui->FileInUse->text().toStdString(), "Natureza");
}

TEST_F(AgentTestBase, SwitchedOffWithoutPicturesShowsTheBoxThenEndsThroughTheLoop) {
    // Nothing stored: the agent is switched off and has no pictures.
    m_dialogs->Answer(mrOk);
    Start();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u) << "the box is shown although the end was requested before it";
    EXPECT_EQ(m_dialogs->boxes[0].text, m_form->NoPicturesText());
    EXPECT_TRUE(Application()->Terminated());
    // The loop takes the request up at once.
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    guard.start(3000);
    Application()->Run();
    EXPECT_FALSE(stuck);
}

// Being switched off ends the agent, but only after the set is loaded and the wallpaper job is
// created.
TEST_F(AgentTestBase, SwitchedOffAgentStillCompletesItsStartUp) {
    StoreImageSet("1|/a.jpg\n");
    Store([](TRegistry &r) { r.WriteBool("cfg_Activate", false); });
    TMainForm &form = Start();
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(form.Images, std::vector<std::string>{"/a.jpg"});
    EXPECT_TRUE(form.WallPaperJob);
}

TEST_F(AgentTestBase, CaptionIsDescriptionAndBuiltInVersionWord) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    // The caption joins the program name with the version word held in FileDescriptor.FileVersion.
    EXPECT_EQ(form.windowTitle().toStdString(), "Trayvo Versão 2.0.3.10");
    EXPECT_EQ(FileDescriptor.FileVersion, "Versão 2.0.3.10");
    EXPECT_EQ(WallpaperFile, m_folder.Folder() + "wallpaper.bmp");
    EXPECT_EQ(form.State, stIdle);
    // The start-up also sets shared values: the pending-connect flag, no image error yet (-1), and
    // HTTPcRef pointing at the form's client.
    EXPECT_TRUE(OnConnectPending);
    EXPECT_EQ(form.Cfg.LastImageError, -1);
    EXPECT_EQ(HTTPcRef, &form.HTTPc);
}

TEST_F(AgentTestBase, CloseBoxPutsTheWindowAwayAndTheAgentRuns) {
    struct Case {
        bool tray;
        bool hidden;
        bool minimised;
    };
    // With a tray icon the close box hides the window; without one it minimises it. In both cases
    // close() returns false because the close is refused.
    for (const Case c : {Case{true, true, false}, Case{false, false, true}}) {
        TTrayIcon::SetAvailableForTesting(c.tray);
        StoreImageSet("1|/a.jpg\n");
        TMainForm &form = Start();
        form.show();
        EXPECT_FALSE(form.close()) << "the close box does not close";
        EXPECT_EQ(form.isHidden(), c.hidden) << "tray " << c.tray;
        EXPECT_EQ(form.isMinimized(), c.minimised) << "tray " << c.tray;
        EXPECT_FALSE(Application()->Terminated());
        EXPECT_FALSE(form.ActionManager->Terminated());

        // Restaurar brings it back, and puts it away again.
        form.RestaurarClick(nullptr);
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.isMinimized());
        // BtnMinimize must put the window away in the same way the close box does for that case.
        form.ui->BtnMinimize->click();
        EXPECT_EQ(form.isHidden(), c.hidden);
        EXPECT_EQ(form.isMinimized(), c.minimised);
        m_form.reset();
    }
}

TEST_F(AgentTestBase, SairThroughTheMenuEndsTheProgram) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    form.show();
    ASSERT_TRUE(form.ActionManager->Started());
    form.ui->Sair->trigger();
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_TRUE(form.ActionManager->Terminated()) << "the worker is asked to stop";
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AgentTestBase, TheWindowOwnsItsMenuInTheDesignedOrder) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    std::vector<std::string> names;
    std::vector<std::string> captions;
    // PictureEntries depends on N1 being the last fixed entry, so picture entries follow it
    // directly. Separators are recorded as "-" here.
    for (QAction *a : form.Popup->actions()) {
        names.push_back(a->objectName().toStdString());
        captions.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Atualizaragora", "Restaurar", "Sobre", "BrackLine", "Sair", "N1",
                                               "MenuItem_0"}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Atualizar", "Restaurar", "Sobre...", "-", "&Sair", "-", "/a.jpg"}));
    EXPECT_EQ(form.TrayIcon->PopupMenu(), form.Popup);
    // quitOnLastWindowClosed is off, so closing a box while the window is hidden does not end the
    // loop.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed()) << "a box answered while hidden must not end the agent";
    EXPECT_FALSE(form.windowIcon().isNull()) << "the program has an icon";
    EXPECT_EQ(form.ConStatus->PanelText(0), "Procurando conexão...");
}

TEST_F(AgentTestBase, RefusedChoicesWhileBusy) {
    StoreImageSet("1|/p/a*b.jpg\n1|/p/x&y.jpg\n");
    TMainForm &form = Start();
    const auto entries = PictureEntries(form);
    ASSERT_EQ(entries.size(), 2u);
    form.State = stJobRunning;
    // A refused menu entry leaves RequestedImage empty.
    entries[1]->trigger();
    EXPECT_EQ(form.ConStatus->PanelText(1), "Ocupado!");
    EXPECT_EQ(RequestedImage, "") << "a refused menu entry is forgotten";
    // Home and then one Down select the second entry. The refused combo choice is kept, with its
    // '&' unchanged, for the next job.
    UseTheList(form, 1);
    EXPECT_EQ(RequestedImage, "/p/x&y.jpg") << "a refused combo choice, as the file holds it, waits for the next job";
    form.State = stIdle;
}

TEST_F(AgentTestBase, FailedStartUpIsReportedAndTouchesNoMissingObject) {
    // A settings file that cannot be loaded stops the start-up before the job
    // and the picture list exist.
    std::ofstream(m_folder.Folder() + "muralto.xml", std::ios::trunc) << "<muralto><sysdef>";
    StoreImageSet("1|/a.jpg\n");
    // The last error is zeroed so the error box must appear even without an OS error code.
    SetLastError(0);
    m_dialogs->Answer(mrOk);
    TMainForm &form = Start();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u) << "a start-up error is never silent, whatever the last error";
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    EXPECT_TRUE(m_dialogs->boxes[0].text.starts_with("Erro Nº ")) << m_dialogs->boxes[0].text;
    EXPECT_NE(m_dialogs->boxes[0].text.find("Se este tipo de error"), std::string::npos);
    EXPECT_TRUE(Application()->Terminated()) << "an agent that cannot work ends";
    EXPECT_FALSE(form.WallPaperJob);
    EXPECT_FALSE(form.ActionManager->Started());

    // Nothing the user can reach uses what the start-up did not create.
    form.ui->Atualizaragora->trigger();
    form.ui->WallpaperList->setCurrentIndex(-1);
    form.WallpaperListCloseUp(nullptr);
    form.ui->Sobre->trigger();
    form.ImageClick(nullptr);
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    form.ui->Sair->trigger();
}

TEST_F(AgentTestBase, TheProgramIconShowsOnEveryWindowAndInTheAboutBox) {
    StoreImageSet("1|/a.jpg\n");
    // The application icon is cleared before Start, so a non-null icon afterwards must have been
    // set by the start-up.
    QApplication::setWindowIcon(QIcon());
    TMainForm &form = Start();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull()) << "the program's icon is the application's";
    EXPECT_EQ(form.windowIcon().cacheKey(), icon.cacheKey());
    testing_support::ExpectAboutBoxShowsIcon([&] { form.SobreClick(form.ui->Sobre); }, icon);
}

TEST_F(AgentTestBase, FixedWindowCentredOnTheDesktop) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    // An equal minimum and maximum size fix the window's size. The centre may be off by one pixel
    // when a size is odd, and the window has no maximise button.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "a fixed size";
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(form.geometry().center().x() - desktop.center().x()), 1);
    EXPECT_LE(std::abs(form.geometry().center().y() - desktop.center().y()), 1);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(AgentTestBase, LeftoverTemporariesOfKilledSavesAreRemovedAtStart) {
    Store([](TRegistry &r) {
        r.WriteBool("cfg_Activate", true);
        r.WriteString("cfg_theme", "Natureza");
    });
    // The user's own copies stay, whatever their names look like.
    const testing_support::TLeftovers files = testing_support::PlantLeftovers(
        m_folder.Folder(), {"wallpaper.bmp.~muralto-k1LLed", "muralto.xml.~muralto-Ab12Cd"});
    Start();
    testing_support::ExpectOnlyTemporariesRemoved(m_folder.Folder(), files);
    // The settings file whose name the leftovers share must still exist after the clean-up.
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("muralto.xml")));
}
