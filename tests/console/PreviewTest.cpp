/*
 * Tests the picture preview window that the console opens for a file in the files frame or an
 * entry in the image set. Each test goes through Preview::Run, which starts a 5 ms timer and then
 * makes the preview call. The timer's ticks arrive while that call is still running. On the first
 * tick that finds the visible TFormPicture, Run records what the window shows into a Seen and then
 * applies one action (Back, Apply, Button1, Escape or a custom one) that ends the window. After
 * the call returns, tests check the console's settings, the check list, the wallpaper file and
 * desktop, the status bar and the dialog boxes the fixture recorded.
 */
#include "tests/console/WallpaperFixture.h"

#include "tests/support/FolderReadWatch.h"
#include "tests/support/TypedKeys.h"

#include "console/ImagePic.h"

#include "platform/gui/BitBtn.h"
#include "shared/LanguageDocument.h"

#include <QApplication>
#include <QKeyEvent>

using namespace platform;
using namespace testing_support;

namespace {

// What the preview window looked like when the test acted on it.
struct Seen {
    // Set by the first tick that finds the window; false after Run means the preview call returned
    // without ever showing one.
    bool shown = false;
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    // Height of the window's toolbar: the client height is the picture area plus this.
    int toolbar = 0;
    bool imageHidden = false;
    bool applyEnabled = false;
    std::string hint1, hint2;
    // Btn_1's roles differ by origin: from the files frame it is the default button and ignores
    // Escape, from the image set it answers Escape and is not the default.
    bool escapeButton1 = false;
    bool defaultButton1 = false;
    std::string caption1, caption2, caption3;
    // Size of the picture widget, which fills the area below the toolbar.
    QSize imageSize;
};

// Returns the first visible TFormPicture among the top-level widgets, or null when none is up; a
// hidden one is skipped, so a preview already ended by a button is not found again.
TFormPicture *OpenPreviewWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TFormPicture *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

class Preview : public WallpaperFixture {
protected:
    // Runs the preview of sender; once its window is up, records it and acts.
    Seen Run(TConsole &c, QObject *sender, std::function<void(TFormPicture &)> act) {
        // The timer is started before the preview call because its ticks are delivered during that
        // call's event processing, so the window can only be inspected and ended from inside it.
        Seen seen;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TFormPicture *w = OpenPreviewWindow();
            // seen.shown makes the recording and the action happen once: a window the action left
            // open (FilesFrameEscapeDoesNothing) is found again on later ticks but not touched.
            if (!w || seen.shown)
                return;
            seen.shown = true;
            seen.caption = w->windowTitle().toStdString();
            seen.clientWidth = w->ClientWidth();
            seen.clientHeight = w->ClientHeight();
            seen.toolbar = w->ToolBarHeight();
            seen.imageHidden = w->Image->isHidden();
            seen.applyEnabled = w->Btn_3->isEnabled();
            seen.hint1 = w->Btn_1->toolTip().toStdString();
            seen.hint2 = w->Btn_2->toolTip().toStdString();
            seen.escapeButton1 = w->Btn_1->Cancel();
            seen.defaultButton1 = w->Btn_1->isDefault();
            seen.caption1 = w->Btn_1->text().toStdString();
            seen.caption2 = w->Btn_2->text().toStdString();
            seen.caption3 = w->Btn_3->text().toStdString();
            seen.imageSize = w->Image->size();
            // The action has to end the preview; Run only gets back to its caller once the preview
            // call has returned.
            act(*w);
        });
        poll.start();
        // The sender picks the origin: the files frame's FileList or the image set's CheckList,
        // which changes the buttons' roles and what Apply records.
        c.Frame_FileSet1FileListDblClick(sender);
        poll.stop();
        return seen;
    }
    // Back is Btn_2, Apply is Btn_3, and Button1 is Btn_1, which adds in the files frame and
    // removes in the image set.
    static void Back(TFormPicture &w) { w.Btn_2->click(); }
    static void Apply(TFormPicture &w) { w.Btn_3->click(); }
    static void Button1(TFormPicture &w) { w.Btn_1->click(); }
    // Sends Escape straight to the window rather than through the platform's keyboard.
    static void Escape(TFormPicture &w) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &key);
    }

    // Writes a generated width x height picture into m_pictures under name and returns its full
    // path.
    std::string Picture(int width, int height, const std::string &name) {
        SolidBlocks(width, height, 2, 2).SaveToFile(m_pictures.File(name));
        return m_pictures.File(name);
    }

    TempDir m_pictures;
};

// One size case: the picture's w x h and the window's expected client width and picture-area
// height.
struct Size {
    int w, h;
    int clientWidth;
    int clientHeightAboveToolbar;
};

// Runs WindowTakesItsSizeFromThePicture once for each Size in the instantiation below.
class PreviewSizes : public Preview, public ::testing::WithParamInterface<Size> {};

TEST_P(PreviewSizes, WindowTakesItsSizeFromThePicture) {
    TConsole &c = Begin();
    const Size s = GetParam();
    Picture(s.w, s.h, "pic.bmp");
    SelectFile(c, m_pictures.Folder(), "pic.bmp");
    const Seen seen = Run(c, c.ui->FileSet->FileList, Back);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.clientWidth, s.clientWidth);
    // Client height = picture area + toolbar, e.g. 300 + toolbar for the 1024 x 768 case.
    EXPECT_EQ(seen.clientHeight, s.clientHeightAboveToolbar + seen.toolbar);
    // The picture is stretched over the whole area below the toolbar.
    EXPECT_EQ(seen.imageSize, QSize(s.clientWidth, s.clientHeightAboveToolbar));
    // The caption is the full path, then the picture's own size in brackets, e.g. ".../pic.bmp
    // [1024 x 768]", whatever size the window took.
    EXPECT_EQ(seen.caption,
              m_pictures.File("pic.bmp") + " [" + std::to_string(s.w) + " x " + std::to_string(s.h) + "]");
}

// A 300 x 200 picture gets a window of exactly its size; 1024 x 768 and 640 x 480 both get 400
// wide with 300 above the toolbar. Each case is named after its picture size, e.g. "1024x768".
INSTANTIATE_TEST_SUITE_P(Console, PreviewSizes,
                         ::testing::Values(Size{1024, 768, 400, 300}, Size{800, 500, 400, 500},
                                           Size{300, 200, 300, 200}, Size{640, 480, 400, 300},
                                           Size{500, 600, 500, 300}),
                         [](const auto &info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// From the files frame, Btn_1 and Btn_2 show no text, only hints. Btn_1 is the default button and
// not the Escape one. Apply is enabled for a readable picture. Opening the preview and going back
// leaves the console neither busy nor modified.
TEST_F(Preview, FilesFrameButtons) {
    TConsole &c = Begin();
    Picture(300, 200, "pic.bmp");
    SelectFile(c, m_pictures.Folder(), "pic.bmp");
    const Seen seen = Run(c, c.ui->FileSet->FileList, Back);
    EXPECT_EQ(seen.hint1, "Adicionar imagem");
    EXPECT_EQ(seen.hint2, "Voltar");
    EXPECT_TRUE(seen.defaultButton1);
    EXPECT_FALSE(seen.escapeButton1);
    EXPECT_EQ(seen.caption1, "");
    EXPECT_EQ(seen.caption2, "");
    EXPECT_EQ(seen.caption3, "&Aplicar imagem");
    EXPECT_TRUE(seen.applyEnabled);
    EXPECT_FALSE(c.Busy);
    EXPECT_FALSE(c.Modified);
}

TEST_F(Preview, BackLeavesWallpaperFileAndDesktopAsTheyWere) {
    TConsole &c = Begin();
    KnownWallpaper();
    SelectFile(c, PictureFixture(""), "photo.jpg");
    Run(c, c.ui->FileSet->FileList, Back);
    ExpectKnownWallpaper();
    // The work bitmap keeps the previewed picture: a job that decodes
    // nothing applies it.
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), *c.WallBitmap), "");
    // LastAplly at 0 shows that no apply was recorded.
    EXPECT_EQ(c.Cfg.LastAplly, 0.0);
}

TEST_F(Preview, ApplyFromTheFilesFrameChangesTheWallpaperAndRecordsNothing) {
    TConsole &c = Begin();
    KnownWallpaper();
    SelectFile(c, PictureFixture(""), "photo.jpg");
    // An image set entry is selected as well, to show that an apply from the files frame still
    // records none: CurrentIMG stays empty.
    SelectEntry(c, "/a/entry.jpg");
    // Watches reads in the console's folder, where the wallpaper file is written.
    FolderReadWatch watch(m_folder.Path().string());
    ASSERT_TRUE(watch.Watching());
    Run(c, c.ui->FileSet->FileList, Apply);
    // The desktop got the decoded picture: the file written was not read back.
    EXPECT_FALSE(watch.WasRead("wallpaper.bmp"));
    const RgbPicture photo = ReadPnm(PictureFixture("photo.jpg.ppm"));
    EXPECT_EQ(CompareWithBitmap(photo, WallpaperFileBitmap()), "");
    // The desktop's pixel at (20, 30) must equal the decoded photo's pixel there.
    EXPECT_EQ(Root(20, 30),
              (std::array<std::uint8_t, 3>{photo.At(20, 30)[0], photo.At(20, 30)[1], photo.At(20, 30)[2]}));
    EXPECT_EQ(c.Cfg.LastAplly, 0.0);
    EXPECT_EQ(c.Cfg.CurrentIMG, "");
}

// Applying from the image set records the entry and its position in the config and in the store,
// and writes the wallpaper path under the desktop key.
TEST_F(Preview, ApplyFromTheImageSetRecordsTheEntryAndSavesTheSettings) {
    TConsole &c = Begin();
    c.ui->CheckList->Add("/first.jpg");
    SelectEntry(c, PictureFixture("photo.jpg"));
    Run(c, c.ui->CheckList, Apply);
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), WallpaperFileBitmap()), "");
    EXPECT_EQ(c.Cfg.CurrentIMG, PictureFixture("photo.jpg"));
    // The previewed entry comes after "/first.jpg", hence position 1.
    EXPECT_EQ(c.Cfg.CurrentImgPos, 1);
    EXPECT_GT(c.Cfg.LastAplly, 0.0);
    EXPECT_EQ(ReadValue("cfg_CurrentIMG||String").AsString(), PictureFixture("photo.jpg"));
    EXPECT_EQ(ReadValue("cfg_CurrentImgPos||Integer").AsInteger(), 1);
    EXPECT_EQ(ReadValue("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), WallpaperPath());
}

// "/last.jpg" is added after the photo and the selection is cleared while the preview is up. The
// recorded entry and position must still be the previewed ones (photo, 1), not taken from the list
// at apply time.
TEST_F(Preview, ApplyRecordsThePreviewedEntryAlsoWhenTheSelectionIsLost) {
    TConsole &c = Begin();
    c.ui->CheckList->Add("/first.jpg");
    SelectEntry(c, PictureFixture("photo.jpg"));
    c.ui->CheckList->Add("/last.jpg");
    Run(c, c.ui->CheckList, [&](TFormPicture &w) {
        c.ui->CheckList->SetItemIndex(-1);
        Apply(w);
    });
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), WallpaperFileBitmap()), "");
    EXPECT_EQ(c.Cfg.CurrentIMG, PictureFixture("photo.jpg"));
    EXPECT_EQ(c.Cfg.CurrentImgPos, 1);
    EXPECT_EQ(ReadValue("cfg_CurrentImgPos||Integer").AsInteger(), 1);
}

// Drives the real keyboard: Enter in the file list opens the preview, Enter on the preview's
// default button (Add) ends it, and the matching key release must not open a second preview.
TEST_F(Preview, EnterOnAddClosesThePreviewAndOpensNoOther) {
    TConsole &c = Begin();
    Picture(300, 200, "pic.bmp");
    SelectFile(c, m_pictures.Folder(), "pic.bmp");
    c.show();
    // The console must be the active window so typed keys reach its file list.
    ASSERT_TRUE(Activate(&c));
    c.ui->FileSet->FileList->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(c.ui->FileSet->FileList->hasFocus());
    // The first preview is left with Enter on its default button (Add);
    // any further one with Back.
    int previews = 0;
    QTimer poll;
    poll.setInterval(5);
    // Acts only once the preview holds the keyboard; the first preview gets an Enter press alone,
    // with its release held back, and any later one is ended with Back.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TFormPicture *w = OpenPreviewWindow();
        if (!w || KeyboardWindow() != w->windowHandle())
            return;
        if (++previews == 1)
            PressKey(Qt::Key_Return, "\r");
        else
            Back(*w);
    });
    poll.start();
    // Enter typed into the file list opens the preview.
    ASSERT_TRUE(TypeKey(Qt::Key_Return, "\r"));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(c.ui->CheckList->Count(), 1);
    // The release of the Enter that chose Add comes once the preview is gone.
    if (!c.isActiveWindow()) {
        ASSERT_TRUE(Activate(&c));
    }
    ASSERT_TRUE(ReleaseKey(Qt::Key_Return, "\r"));
    QCoreApplication::processEvents();
    // The timer keeps running through the release, so a preview that the release opened is counted
    // and ended instead of blocking the test.
    poll.stop();
    EXPECT_EQ(previews, 1) << "the release opened the preview again";
    EXPECT_EQ(c.ui->CheckList->Count(), 1);
    EXPECT_EQ(c.ui->CheckList->Item(0), m_pictures.File("pic.bmp"));
}

// On Linux the name's case matters, so the picture is opened and added under exactly "Sky.BMP".
// The new entry is checked and the set is marked modified.
TEST_F(Preview, AddFromTheFilesFrameKeepsTheTextAsGiven) {
    TConsole &c = Begin();
    Picture(300, 200, "Sky.BMP");
    SelectFile(c, m_pictures.Folder(), "Sky.BMP");
    const Seen seen = Run(c, c.ui->FileSet->FileList, Button1);
    // Opened under its own name (Linux names are case-sensitive) and shown as given.
    EXPECT_EQ(seen.caption, m_pictures.File("Sky.BMP") + " [300 x 200]");
    ASSERT_EQ(c.ui->CheckList->Count(), 1);
    EXPECT_EQ(c.ui->CheckList->Item(0), m_pictures.File("Sky.BMP"));
    EXPECT_TRUE(c.ui->CheckList->Checked(0));
    EXPECT_TRUE(c.Modified);
}

// The set already holds the same path in upper case, so Add leaves the count at 1 but still marks
// the set modified.
TEST_F(Preview, AddOfAnEntryThatIsThereInAnotherCaseOnlyMarksTheSetModified) {
    TConsole &c = Begin();
    Picture(300, 200, "sky.bmp");
    c.ui->CheckList->Add(m_pictures.File("SKY.BMP"));
    SelectFile(c, m_pictures.Folder(), "sky.bmp");
    Run(c, c.ui->FileSet->FileList, Button1);
    EXPECT_EQ(c.ui->CheckList->Count(), 1);
    EXPECT_TRUE(c.Modified);
}

// Runs once with Btn_1 clicked and once with Escape; from the image set, both remove the previewed
// entry and keep "/keep.jpg".
TEST_F(Preview, FromTheImageSetBothRemoveAndEscapeRemoveTheEntry) {
    for (const auto &act :
         {std::function<void(TFormPicture &)>(Button1), std::function<void(TFormPicture &)>(Escape)}) {
        TConsole &c = Begin();
        c.ui->CheckList->Add("/keep.jpg");
        SelectEntry(c, PictureFixture("photo.jpg"));
        const Seen seen = Run(c, c.ui->CheckList, act);
        EXPECT_EQ(seen.hint1, "Remover");
        EXPECT_TRUE(seen.escapeButton1);
        EXPECT_FALSE(seen.defaultButton1);
        EXPECT_EQ(seen.caption3, "&Aplicar imagem");
        ASSERT_EQ(c.ui->CheckList->Count(), 1);
        EXPECT_EQ(c.ui->CheckList->Item(0), "/keep.jpg");
        EXPECT_TRUE(c.Modified);
        // Drops the console so the next round's Begin starts a fresh one.
        m_console.reset();
    }
}

// From the files frame Escape leaves the window open, and closing it adds nothing and marks
// nothing modified.
TEST_F(Preview, FilesFrameEscapeDoesNothing) {
    TConsole &c = Begin();
    SelectFile(c, PictureFixture(""), "photo.jpg");
    bool stillOpen = false;
    Run(c, c.ui->FileSet->FileList, [&](TFormPicture &w) {
        Escape(w);
        stillOpen = w.isVisible();
        w.close(); // the close box: nothing either
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(c.ui->CheckList->Count(), 0);
    EXPECT_FALSE(c.Modified);
}

// Runs for a missing file and for a damaged one, whose bytes are copied into m_pictures. Either
// way the window still opens with a "[0 x 0]" caption, a hidden picture, Apply disabled and a low
// window. Remove still works, no dialog box appears and the wallpaper stays as it was.
TEST_F(Preview, UnavailablePictureStillAddsAndRemoves) {
    for (const char *file : {"gone.jpg", "damaged.jpg"}) {
        TConsole &c = Begin();
        KnownWallpaper();
        if (std::string(file) == "damaged.jpg")
            WriteFileBytes(m_pictures.File(file), ReadFileBytes(PictureFixture(file)));
        SelectEntry(c, m_pictures.File(file));
        const Seen seen = Run(c, c.ui->CheckList, Button1);
        ASSERT_TRUE(seen.shown) << file;
        EXPECT_EQ(seen.caption, m_pictures.File(file) + " [0 x 0]");
        EXPECT_TRUE(seen.imageHidden);
        EXPECT_FALSE(seen.applyEnabled);
        EXPECT_LE(seen.clientHeight, 100);
        EXPECT_EQ(c.ui->CheckList->Count(), 0) << file; // removed all the same
        EXPECT_TRUE(m_dialogs->boxes.empty());
        ExpectKnownWallpaper();
        m_console.reset();
    }
}

// A picture from the site is fetched once even while offline, and no access-counter request is
// sent.
TEST_F(Preview, PictureFromTheSiteIsShownWithoutCounterRequest) {
    TConsole &c = Begin();
    Connected = false; // the preview does not look at the online flag
    m_site.ClearRequests();
    SelectEntry(c, m_site.Url("/pics/photo.jpg"));
    const Seen seen = Run(c, c.ui->CheckList, Back);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, m_site.Url("/pics/photo.jpg") + " [64 x 48]");
    EXPECT_EQ(c.StatusBar->PanelText(1), "Concluído.");
    EXPECT_EQ(m_site.CountOf("/users/accesscount.php"), 0);
    EXPECT_EQ(m_site.CountOf("/pics/photo.jpg"), 1);
}

// A slow transfer brings up the progress window. Until the preview opens, panel 1 only ever shows
// the preview's own "Localizando..." text or the final "Concluído.", never the download text.
TEST_F(Preview, SlowDownloadShowsTheProgressWindowAndKeepsThePreviewText) {
    TConsole &c = Begin();
    m_site.ServeSlow("/pics/slow.jpg", 30000, 1000, 10);
    SelectEntry(c, m_site.Url("/pics/slow.jpg"));
    std::vector<std::string> panel;
    bool progressShown = false;
    QTimer watch;
    watch.setInterval(2);
    // Panel 1 is sampled every 2 ms, but only while no preview window is open; progressShown
    // latches the first time the progress window is seen visible.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!OpenPreviewWindow())
            panel.push_back(c.StatusBar->PanelText(1));
        progressShown = progressShown || !m_progress->isHidden();
    });
    watch.start();
    const Seen seen = Run(c, c.ui->CheckList, Back);
    watch.stop();
    EXPECT_TRUE(progressShown);
    ASSERT_FALSE(panel.empty());
    // The preview's own text during the transfer (no "Baixando imagem..."), the status text after it.
    EXPECT_NE(std::find(panel.begin(), panel.end(), "Localizando..."), panel.end());
    for (const std::string &text : panel)
        EXPECT_TRUE(text == "Localizando..." || text == "Concluído.") << text;
    EXPECT_TRUE(m_progress->isHidden());
    // 'x' bytes are no JPEG: the window shows the picture as unavailable.
    EXPECT_EQ(seen.caption, m_site.Url("/pics/slow.jpg") + " [0 x 0]");
}

// A failed download shows one box, opens no preview window, leaves the console idle and closes the
// HTTP connection.
TEST_F(Preview, FailedDownloadShowsLine8AndNoWindow) {
    TConsole &c = Begin();
    SelectEntry(c, m_site.Url("/pics/missing.jpg"));
    // Queues the answer for the box the failure raises.
    m_dialogs->Answer(mrOk);
    const Seen seen = Run(c, c.ui->CheckList, Back);
    EXPECT_FALSE(seen.shown);
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Download da imagem cancelado.");
    EXPECT_FALSE(c.Busy);
    EXPECT_FALSE(c.HTTPc.Connected());
}

// With a job running the preview is refused, and panel 1 says "Ocupado!".
TEST_F(Preview, BusyConsoleRefusesThePreview) {
    TConsole &c = Begin();
    SelectFile(c, PictureFixture(""), "photo.jpg");
    c.State = stJobRunning;
    const Seen seen = Run(c, c.ui->FileSet->FileList, Back);
    EXPECT_FALSE(seen.shown);
    EXPECT_EQ(c.StatusBar->PanelText(1), "Ocupado!");
    // Set back to idle once the check is done.
    c.State = stIdle;
}

// The language file's img_popup caption replaces the window caption, path and size included.
TEST_F(Preview, LanguageFileGivesTheCaption) {
    TConsole &c = Begin();
    m_folder.Write("lang_test.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<applang><main><img_popup caption=\"Visualização\"/></main></applang>\n");
    c.Cfg.Lang = "lang_test.xml";
    c.LangXML = LoadLanguageDocument(m_folder.File("lang_test.xml"));
    SelectFile(c, PictureFixture(""), "photo.jpg");
    const Seen seen = Run(c, c.ui->FileSet->FileList, Back);
    EXPECT_EQ(seen.caption, "Visualização");
}

} // namespace
