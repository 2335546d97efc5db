/*
 * Drives the console's apply-wallpaper job end to end against the fixture's private X server. Each
 * test picks a picture from the files frame, the image set or a web address, and clicks an apply
 * button. It then checks wallpaper.bmp, root-window pixels, recorded settings and registry values,
 * the dialogs and beeps, and that the console is idle again. Successful cases compare against the
 * decoded photo.jpg.ppm. Failing cases call KnownWallpaper first and verify it is untouched.
 */
#include "tests/console/WallpaperFixture.h"

#include "tests/support/FolderReadWatch.h"

#include "console/WallPaper.h"

#include <QTimer>

#include <chrono>

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/gui/Application.h"

using namespace platform;
using namespace testing_support;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Copies the three channel bytes at (x, y) into an Rgb so they compare directly with Root.
Rgb PnmAt(const RgbPicture &p, int x, int y) { return {p.At(x, y)[0], p.At(x, y)[1], p.At(x, y)[2]}; }

class WallpaperJob : public WallpaperFixture {
protected:
    // The screen is the size of photo.jpg, so the root shows it pixel for pixel.
    void ExpectApplied(const RgbPicture &picture) {
        EXPECT_EQ(CompareWithBitmap(picture, WallpaperFileBitmap()), "");
        // The points are the four corners of the 64×48 screen, where 63 and 47 are the last column
        // and row, plus two inner points.
        for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {20, 30}, {45, 12}})
            EXPECT_EQ(Root(x, y), PnmAt(picture, x, y)) << x << "," << y;
    }
    void ExpectIdleAfterTheJob(TConsole &c) {
        EXPECT_EQ(c.State, stIdle);
        EXPECT_EQ(c.WallPaperJob, nullptr);
        // The arrow cursor and an empty MemStream show the job's cleanup ran: no busy cursor is
        // left and the shared stream was emptied.
        EXPECT_EQ(c.ui->CheckList->cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(MemStream->Size(), 0u);
    }
};

TEST_F(WallpaperJob, LocalJpegBecomesTheWallpaperAndTheSelectedEntryIsRecorded) {
    TConsole &c = Begin();
    SelectFile(c, PictureFixture(""), "photo.jpg");
    SelectEntry(c, "/somewhere/else.bmp");
    const TDateTime before = Now();
    c.ApllyClick(c.ui->Preview);

    ExpectApplied(ReadPnm(PictureFixture("photo.jpg.ppm")));
    ExpectIdleAfterTheJob(c);
    // TDateTime counts days, so 1.0 / 86400 is one second of slack for rounding between Now and
    // the recorded time.
    EXPECT_GE(c.Cfg.LastAplly, before - 1.0 / 86400);
    // The selected entry is recorded although the picture came from the files frame.
    EXPECT_EQ(c.Cfg.CurrentIMG, "/somewhere/else.bmp");
    EXPECT_EQ(c.Cfg.CurrentImgPos, 0);
    EXPECT_EQ(ReadValue("cfg_CurrentIMG||String").AsString(), "/somewhere/else.bmp");
    EXPECT_NEAR(ReadValue("cfg_LastAplly||DateTime").AsDateTime(), c.Cfg.LastAplly, 1.0 / 86400);
    // The desktop's registry value must name the file the job wrote.
    EXPECT_EQ(ReadValue("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), WallpaperPath());
    // Panel 1 keeps the download text even though the picture was local.
    EXPECT_EQ(c.StatusBar->PanelText(1), "Baixando imagem...");
}

TEST_F(WallpaperJob, TheDesktopGetsTheDecodedPictureWithoutTheFileBeingReadBack) {
    TConsole &c = Begin();
    KnownWallpaper();
    SelectFile(c, PictureFixture(""), "photo.jpg");
    // The watch starts after KnownWallpaper, whose own read of the file is therefore not counted.
    FolderReadWatch watch(m_folder.Path().string());
    ASSERT_TRUE(watch.Watching());
    c.ApllyClick(c.ui->Preview);
    EXPECT_FALSE(watch.WasRead("wallpaper.bmp"));
    ExpectApplied(ReadPnm(PictureFixture("photo.jpg.ppm")));
}

TEST_F(WallpaperJob, TwoWebPicturesInARowBothGoThroughTheProxy) {
    TestHttpServer proxy;
    const std::string jpeg = ReadFileBytes(PictureFixture("photo.jpg"));
    proxy.Serve("http://pictures.example/a.jpg", jpeg, "image/jpeg");
    proxy.Serve("http://pictures.example/b.jpg", jpeg, "image/jpeg");
    // With a proxy, the counter request for the site is sent in absolute form to the proxy too, so
    // the proxy must answer it.
    proxy.Serve("http://" + m_site.HostPort() + "/users/accesscount.php", "");
    TConsole &c = Begin();
    c.Cfg.ConType = 3; // through a proxy
    c.Cfg.ProxyIP = "127.0.0.1";
    c.Cfg.ProxyPort = proxy.Port();
    c.SetConnection();
    // The preview resets the request settings too.
    for (const char *url : {"http://pictures.example/a.jpg", "http://pictures.example/b.jpg"}) {
        c.ui->Nav_Url->setText(url);
        c.ApllyClick(c.ui->AplicarImage);
        EXPECT_EQ(proxy.CountOf(url), 1) << url;
        ExpectIdleAfterTheJob(c);
    }
    ExpectApplied(ReadPnm(PictureFixture("photo.jpg.ppm")));
    // No picture reached the site directly, and the proxy setting survives both jobs' request
    // resets.
    EXPECT_EQ(m_site.CountOf("/pics/photo.jpg"), 0);
    EXPECT_EQ(c.HTTPc.Request().ProxyServer, "127.0.0.1");
}

// A header-only GIF and an unknown extension decode to nothing. With no earlier picture the work
// bitmap is empty, so each click only beeps once and records nothing. After the photo is decoded,
// the GIF applies the photo again and is recorded.
TEST_F(WallpaperJob, NothingDecodableWithAnEmptyWorkBitmapChangesNothing) {
    TConsole &c = Begin();
    KnownWallpaper();
    const std::string gif = m_folder.File("picture.gif");
    m_folder.Write("picture.gif", "GIF89a");
    for (const std::string &text : {gif, m_folder.File("picture.xyz")}) {
        // Beeps are reset every pass, so the count of one belongs to this pass alone.
        m_dialogs->beeps = 0;
        SelectEntry(c, text);
        c.ApllyClick(c.ui->ImageApplly);
        ExpectKnownWallpaper();
        EXPECT_EQ(c.Cfg.LastAplly, 0.0) << text;
        EXPECT_EQ(c.Cfg.CurrentIMG, "") << text;
        EXPECT_EQ(m_dialogs->beeps, 1) << text;
        ExpectIdleAfterTheJob(c);
    }
    // Once a picture was decoded, a picture without a decoder applies it again.
    SelectEntry(c, PictureFixture("photo.jpg"));
    c.ApllyClick(c.ui->ImageApplly);
    SelectEntry(c, gif);
    c.ApllyClick(c.ui->ImageApplly);
    ExpectApplied(ReadPnm(PictureFixture("photo.jpg.ppm")));
    EXPECT_EQ(c.Cfg.CurrentIMG, gif);
}

TEST_F(WallpaperJob, ALongDecodeShowsTheProgressWindowWhoseCancelEndsTheJob) {
    TConsole &c = Begin();
    KnownWallpaper();
    // A 4800×3600 progressive JPEG makes the decode long enough for the progress window to show.
    // The timer clicks Cancel once, as soon as the window is visible.
    WriteFileBytes(m_folder.File("large.jpg"), EncodeProgressiveGray(4800, 3600, 100));
    SelectEntry(c, m_folder.File("large.jpg"));
    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (FormProgress && !FormProgress->isHidden() && !shown) {
            shown = true;
            FormProgress->Btn_Cancel->click();
        }
    });
    poll.start();
    // As the button's handler runs it: what escapes goes to the exception event.
    platform::Guarded(nullptr, [&] { c.ApllyClick(c.ui->ImageApplly); });
    poll.stop();
    EXPECT_TRUE(shown);
    ExpectKnownWallpaper();
    EXPECT_EQ(c.Cfg.LastAplly, 0.0);
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "a cancel is silent";
    // Besides a silent cancel, the progress window must be hidden again.
    EXPECT_TRUE(FormProgress->isHidden());
    ExpectIdleAfterTheJob(c);
}

TEST_F(WallpaperJob, LocalBitmapFromTheImageSetBecomesTheWallpaper) {
    TConsole &c = Begin();
    const TBitmap blocks = SolidBlocks(kScreenWidth, kScreenHeight, 2, 2);
    blocks.SaveToFile(m_folder.File("Blocks.BMP"));
    SelectEntry(c, m_folder.File("Blocks.BMP")); // the letter case of the extension does not matter
    // Clearing the files-frame selection makes the image-set entry the picture applied.
    c.ui->FileSet->FileList->SetItemIndex(-1);
    c.ApllyClick(c.ui->ImageApplly);

    const TBitmap written = WallpaperFileBitmap();
    ASSERT_EQ(written.Width(), kScreenWidth);
    EXPECT_EQ(0, std::memcmp(written.ScanLine(40), blocks.ScanLine(40), blocks.RowBytes()));
    std::uint8_t rgb[3];
    BlockColour(1, 1, rgb);
    // On a 2×2 block grid over 64×48, block (1, 1) starts at x 32, y 24, so (50, 40) lies inside
    // it.
    EXPECT_EQ(Root(50, 40), (Rgb{rgb[0], rgb[1], rgb[2]}));
    EXPECT_EQ(c.Cfg.CurrentIMG, m_folder.File("Blocks.BMP"));
    ExpectIdleAfterTheJob(c);
}

TEST_F(WallpaperJob, PictureFromTheSiteBecomesTheWallpaperAndIsCounted) {
    TConsole &c = Begin();
    c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url("/pics/photo.jpg")));
    c.ApllyClick(c.ui->AplicarImage);

    ExpectApplied(ReadPnm(PictureFixture("photo.jpg.ppm")));
    ExpectIdleAfterTheJob(c);
    EXPECT_EQ(m_site.CountOf("/pics/photo.jpg"), 1);
    ASSERT_EQ(m_site.CountOf("/users/accesscount.php"), 1);
    std::string counter;
    // The loop keeps the counter request's full target, query included, and checks its User-Agent.
    for (const SeenRequest &r : m_site.Requests())
        if (r.path == "/users/accesscount.php") {
            counter = r.target;
            EXPECT_EQ(r.Header("User-Agent"), ConsoleUserAgent);
        }
    // The target carries the installation id and dld=1.
    EXPECT_EQ(counter, "/users/accesscount.php?id=" + InstallationId() + "&dld=1");
    EXPECT_EQ(c.StatusBar->PanelText(1), "Concluído.");
    EXPECT_GT(c.Cfg.LastAplly, 0.0);
    EXPECT_EQ(c.Cfg.CurrentIMG, ""); // no entry selected: nothing but the time is recorded
    // The request fields are reset after the job.
    EXPECT_EQ(c.HTTPc.Request().UserAgent, kIdDefaultUserAgent);
}

TEST_F(WallpaperJob, WebAddressWithoutSchemeGetsHttp) {
    TConsole &c = Begin();
    // "www." anywhere marks a web picture.
    m_site.Serve("/www.pics/photo.jpg", ReadFileBytes(PictureFixture("photo.jpg")), "image/jpeg");
    c.ui->Nav_Url->setText(QString::fromStdString(m_site.HostPort() + "/www.pics/photo.jpg"));
    c.ApllyClick(c.ui->Preview);
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(m_site.CountOf("/www.pics/photo.jpg"), 1);
    ExpectApplied(ReadPnm(PictureFixture("photo.jpg.ppm")));
}

// Each case names its instance and a fixture file. When web is true the file is served by the
// site; otherwise it is copied into the folder and picked in the files frame.
struct Broken {
    const char *name;
    const char *fixture;
    bool web;
};

class BrokenJobPicture : public WallpaperJob, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenJobPicture, FailsWithAnErrorAndLeavesWallpaperAndDesktopAlone) {
    TConsole &c = Begin();
    const Broken &b = GetParam();
    KnownWallpaper();
    const TDateTime lastBefore = c.Cfg.LastAplly;
    if (b.web) {
        m_site.Serve("/pics/broken.jpg", ReadFileBytes(PictureFixture(b.fixture)), "image/jpeg");
        c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url("/pics/broken.jpg")));
    } else {
        WriteFileBytes(m_folder.File(b.fixture), ReadFileBytes(PictureFixture(b.fixture)));
        SelectFile(c, m_folder.Folder(), b.fixture);
        SelectEntry(c, "/a/b.jpg"); // the selected file wins over the entry
    }
    // The error reaches the console's handler, which shows it.
    m_dialogs->Answer(mrOk);
    c.ui->Preview->click();

    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    EXPECT_NE(m_dialogs->boxes[0].text.find("Erro Nº 13"), std::string::npos) << m_dialogs->boxes[0].text;
    ExpectKnownWallpaper();
    ExpectIdleAfterTheJob(c);
    EXPECT_EQ(c.Cfg.LastAplly, lastBefore);
    EXPECT_EQ(c.Cfg.CurrentIMG, "");
}

// The lambda makes each case's name its test name.
INSTANTIATE_TEST_SUITE_P(Console, BrokenJobPicture,
                         ::testing::Values(Broken{"DamagedJpeg", "damaged.jpg", false},
                                           Broken{"TruncatedJpeg", "truncated.jpg", false},
                                           Broken{"AbsurdDimensions", "huge.jpg", false},
                                           Broken{"HtmlServedAsJpeg", "page.html", true},
                                           Broken{"TruncatedJpegFromTheSite", "truncated.jpg", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Three undecodable files must each produce a box that starts with "Erro Nº 13 " and carries the
// open-picture message. None may leak decoder words.
TEST_F(WallpaperJob, APictureThatDoesNotDecodeIsToldWithLine9AndItsNumber) {
    std::string lying = ReadFileBytes(PictureFixture("bmp24.bmp"));
    // These are the two low bytes, little-endian, of the BMP info header's height field at offset
    // 22.
    lying[22] = static_cast<char>(0x88); // 5000 rows
    lying[23] = 0x13;
    std::string cut = ReadFileBytes(PictureFixture("photo.jpg"));
    // The photo is cut to a third, then padded with 64 zero bytes.
    cut.resize(cut.size() / 3);
    cut += std::string(64, '\0');
    struct Case {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        {"lying.bmp", lying},
        {"damaged.jpg", cut},
        {"garbage.jpg", "\xff\xd8 not a picture at all"},
    };
    TConsole &c = Begin();
    KnownWallpaper();
    for (const Case &k : cases) {
        m_dialogs->boxes.clear();
        WriteFileBytes(m_folder.File(k.name), k.bytes);
        SelectFile(c, m_folder.Folder(), k.name);
        m_dialogs->Answer(mrOk);
        // A stale system error is set, so the box must carry number 13 rather than whatever code
        // was left.
        SetLastError(10061); // left over from an earlier failure
        c.ui->Preview->click();
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.name;
        const std::string &text = m_dialogs->boxes[0].text;
        // rfind at position 0 tests that the text starts with the prefix.
        EXPECT_EQ(text.rfind("Erro Nº 13 ", 0), 0u) << k.name << ": " << text;
        EXPECT_NE(text.find("Impossível abrir imagem."), std::string::npos) << k.name << ": " << text;
        for (const char *internal : {"JPEG", "Bitmap", "error"})
            EXPECT_EQ(text.find(internal), std::string::npos) << k.name << ": " << text;
        ExpectKnownWallpaper();
        ExpectIdleAfterTheJob(c);
    }
}

TEST_F(WallpaperJob, MissingLocalFileShowsLine9AndChangesNothing) {
    TConsole &c = Begin();
    KnownWallpaper();
    SelectEntry(c, m_folder.File("gone.jpg"));
    m_dialogs->Answer(mrOk);
    c.ApllyClick(c.ui->Preview);
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    // Unlike a failed decode, a missing file shows the bare message with no number.
    EXPECT_EQ(m_dialogs->boxes[0].text, "Impossível abrir imagem.");
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    ExpectKnownWallpaper();
    EXPECT_EQ(c.Cfg.CurrentIMG, "");
    EXPECT_EQ(c.Cfg.LastAplly, 0.0);
    ExpectIdleAfterTheJob(c);
}

TEST_F(WallpaperJob, WebPictureWhileOfflineAsksAndSendsNothing) {
    TConsole &c = Begin();
    KnownWallpaper();
    Connected = false;
    c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url("/pics/photo.jpg")));
    // Requests are cleared so an empty list shows this click sent nothing, not even the counter.
    m_site.ClearRequests();
    m_dialogs->Answer(mrOk);
    c.ApllyClick(c.ui->Preview);
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Conexão com a Internet indisponível no momento!");
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtInformation);
    EXPECT_TRUE(m_site.Requests().empty());
    ExpectKnownWallpaper();
    ExpectIdleAfterTheJob(c);
}

TEST_F(WallpaperJob, FailedDownloadOrCounterRequestAppliesNothing) {
    // Two passes. In the first the picture is not served on the site. In the second the picture
    // downloads but the counter answers 500. Both cancel the download with a message and leave the
    // client's Tag at 0. Each pass uses a fresh console and re-serves the site.
    for (const bool counterFails : {false, true}) {
        TConsole &c = Begin();
        KnownWallpaper();
        if (counterFails)
            m_site.Serve("/users/accesscount.php", "down", "text/plain", 500);
        c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url(counterFails ? "/pics/photo.jpg" : "/pics/none.jpg")));
        m_dialogs->Answer(mrOk);
        c.ApllyClick(c.ui->Preview);
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << counterFails;
        EXPECT_EQ(m_dialogs->boxes[0].text, "Download da imagem cancelado.");
        EXPECT_EQ(c.HTTPc.Tag(), 0);
        ExpectKnownWallpaper();
        ExpectIdleAfterTheJob(c);
        m_dialogs->boxes.clear();
        m_console.reset();
        ServeSite();
    }
}

// The extension list includes gif. The photo is applied first, then replaced by the known picture.
// The header-only GIF then decodes nothing and re-applies the photo without a dialog.
TEST_F(WallpaperJob, ExtensionThatDecodesNothingAppliesTheLastPictureAgain) {
    SiteNames names;
    names.extensions = "jpg;jpeg;bmp;php;gif";
    TConsole &c = Begin(names);
    SelectFile(c, PictureFixture(""), "photo.jpg");
    c.ApllyClick(c.ui->Preview);
    KnownWallpaper(); // something else in between
    WriteFileBytes(m_folder.File("anim.gif"), "GIF89a");
    c.ui->FileSet->FileList->SetDirectory(m_folder.Folder());
    SelectEntry(c, m_folder.File("anim.gif"));
    c.ApllyClick(c.ui->Preview);
    ExpectApplied(ReadPnm(PictureFixture("photo.jpg.ppm")));
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

// On a fresh console with nothing selected, the click only beeps and writes no file.
TEST_F(WallpaperJob, NothingSelectedRightAfterStartWritesNoEmptyPicture) {
    TConsole &c = Begin();
    m_dialogs->beeps = 0;
    c.ApllyClick(c.ui->Preview);
    EXPECT_FALSE(std::filesystem::exists(WallpaperPath()));
    EXPECT_EQ(c.Cfg.LastAplly, 0.0);
    EXPECT_EQ(m_dialogs->beeps, 1);
    ExpectIdleAfterTheJob(c);
}

// Two kinds of busy are tested: the Busy flag with an idle state, and a refreshing state. Each
// refuses the job, shows "Ocupado!" and leaves the state as it was.
TEST_F(WallpaperJob, BusyConsoleRefusesTheJob) {
    TConsole &c = Begin();
    SelectFile(c, PictureFixture(""), "photo.jpg");
    for (const bool previewOpen : {true, false}) {
        c.Busy = previewOpen;
        c.State = previewOpen ? stIdle : stRefreshing;
        c.ApllyClick(c.ui->Preview);
        EXPECT_EQ(c.StatusBar->PanelText(1), "Ocupado!");
        EXPECT_EQ(c.WallPaperJob, nullptr);
        EXPECT_EQ(c.State, previewOpen ? stIdle : stRefreshing);
        EXPECT_FALSE(std::filesystem::exists(WallpaperPath()));
    }
    // The flag and state are restored, so TearDown destroys an idle console.
    c.Busy = false;
    c.State = stIdle;
}

} // namespace
