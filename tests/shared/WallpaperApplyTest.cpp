/*
 * Tests the wallpaper helpers from picture choice to desktop. The path runs from extension
 * matching and decoder choice to decoding into a work bitmap, writing the BMP file and handing it
 * to an X desktop. The decode tests show that an empty, damaged or cancelled decode leaves the
 * work bitmap as it was. EventHandledDuring queues a zero-delay Qt event and reports whether it
 * ran while the work was still going. With it, the X tests require writing, decoding and applying
 * to let the event loop run. The WallpaperOnX fixture gives each such test its own small X server
 * as the desktop and a temporary folder for the file.
 */
#include "tests/support/Pictures.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TempDir.h"

#include "platform/Exceptions.h"
#include "platform/picture/JPEGImage.h"
#include "shared/WallpaperApply.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

using namespace testing_support;

namespace {

struct Match {
    const char *text;
    const char *matched;
};

class ExtensionMatch : public ::testing::TestWithParam<Match> {};

// List order decides, not position in the text. "/home/ana/pics.jpg.old/sky.bmp" yields ".jpg"
// because "jpg" is listed before "bmp" and appears anywhere in the path. Case is ignored, a dot is
// required ("/tmp/jpg" matches nothing), and the result is the listed spelling with a leading dot.
TEST_P(ExtensionMatch, FirstListedExtensionFoundAnywhere) {
    const std::vector<std::string> extensions = {"jpg", "jpeg", "bmp", "php", "gif"};
    EXPECT_EQ(MatchExtension(GetParam().text, extensions), GetParam().matched);
}

INSTANTIATE_TEST_SUITE_P(
    Wallpaper, ExtensionMatch,
    ::testing::Values(Match{"/home/ana/sky.bmp", ".bmp"}, Match{"/home/ana/pics.jpg.old/sky.bmp", ".jpg"},
                      Match{"/home/ana/PHOTO.JPG", ".jpg"}, Match{"http://www.site.example/a.JPEG", ".jpeg"},
                      Match{"www.site.example/show.php?id=3", ".php"}, Match{"/tmp/anim.gif", ".gif"},
                      Match{"/tmp/readme.txt", ""}, Match{"", ""}, Match{"/tmp/jpg", ""}));

// The result keeps the list's spelling ".JPG", and PictureKindOf still maps that to JPEG, so the
// kind lookup ignores case too.
TEST(Wallpaper, ExtensionIsReturnedAsListed) {
    EXPECT_EQ(MatchExtension("/a/b.jpg", {"JPG"}), ".JPG");
    EXPECT_EQ(PictureKindOf(".JPG", false), TPictureKind::pkJPEG);
}

// The second argument decides ".php": with true a script is decoded as a JPEG, with false it gets
// no decoder. ".gif" and empty text get none either way.
TEST(Wallpaper, DecoderOfTheMatchedExtension) {
    EXPECT_EQ(PictureKindOf(".jpg", false), TPictureKind::pkJPEG);
    EXPECT_EQ(PictureKindOf(".jpeg", true), TPictureKind::pkJPEG);
    EXPECT_EQ(PictureKindOf(".php", true), TPictureKind::pkJPEG);
    EXPECT_EQ(PictureKindOf(".php", false), TPictureKind::pkNone); // a local script is no picture
    EXPECT_EQ(PictureKindOf(".bmp", false), TPictureKind::pkBitmap);
    EXPECT_EQ(PictureKindOf(".gif", true), TPictureKind::pkNone);
    EXPECT_EQ(PictureKindOf("", false), TPictureKind::pkNone);
}

TEST(Wallpaper, WebPictures) {
    EXPECT_TRUE(IsWebPicture("http://host/a.jpg"));
    EXPECT_TRUE(IsWebPicture("www.host.example/a.jpg"));
    EXPECT_FALSE(IsWebPicture("https://host/a.jpg")); // neither marker
    EXPECT_FALSE(IsWebPicture("/home/ana/a.jpg"));
}

// The flag adds "&dld=1". The id is appended as given, even when it is empty.
TEST(Wallpaper, CounterRequest) {
    EXPECT_EQ(CounterRequestUrl("www.site.example", "abc", true),
              "http://www.site.example/users/accesscount.php?id=abc&dld=1");
    EXPECT_EQ(CounterRequestUrl("www.site.example", "", false), "http://www.site.example/users/accesscount.php?id=");
}

// pkNone decodes nothing, so even a path that does not exist leaves the 4-pixel-wide work bitmap
// as it was.
TEST(Wallpaper, NothingToDecodeKeepsTheWorkBitmap) {
    platform::TBitmap work = SolidBlocks(4, 4, 1, 1);
    DecodePictureFile(TPictureKind::pkNone, "/nonexistent", work);
    EXPECT_EQ(work.Width(), 4);
}

// Damage shows up as an exception: EJPEG for a truncated JPEG, EInvalidGraphic for a JPEG read as
// a bitmap. In both cases the work bitmap keeps its width of 4.
TEST(Wallpaper, DamagedPictureKeepsTheWorkBitmap) {
    platform::TBitmap work = SolidBlocks(4, 4, 1, 1);
    EXPECT_THROW(DecodePictureFile(TPictureKind::pkJPEG, PictureFixture("truncated.jpg"), work), platform::EJPEG);
    EXPECT_THROW(DecodePictureFile(TPictureKind::pkBitmap, PictureFixture("photo.jpg"), work),
                 platform::EInvalidGraphic);
    EXPECT_EQ(work.Width(), 4);
}

// Round trip: the written BMP, loaded again, must match the reference PPM kept beside the fixture.
// CompareWithBitmap returns empty text when they match.
TEST(Wallpaper, WrittenFileDecodesToThePicture) {
    TempDir dir;
    platform::TBitmap work;
    DecodePictureFile(TPictureKind::pkJPEG, PictureFixture("photo.jpg"), work);
    WriteWallpaperFile(work, dir.File("wallpaper.bmp"));
    platform::TBitmap back;
    back.LoadFromFile(dir.File("wallpaper.bmp"));
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), back), "");
}

} // namespace

namespace {

// Unlike MatchExtension, only the end of the name counts. "pics.jpg.old/sea.bmp" is a bitmap and
// "sky.bmp.jpg" a JPEG, with case ignored. GIF, PHP, a bare "jpg" and empty text give no decoder.
TEST(Wallpaper, LocalDecoderByTheEndOfTheName) {
    struct Case {
        const char *path;
        TPictureKind kind;
    };
    for (const Case &c :
         {Case{"/home/ana/sky.jpg", TPictureKind::pkJPEG}, Case{"/home/ana/sky.JPG", TPictureKind::pkJPEG},
          Case{"/home/ana/sky.Jpeg", TPictureKind::pkJPEG}, Case{"/home/ana/sea.BMP", TPictureKind::pkBitmap},
          Case{"/home/ana/pics.jpg.old/sea.bmp", TPictureKind::pkBitmap},
          Case{"/home/ana/sky.bmp.jpg", TPictureKind::pkJPEG}, Case{"/home/ana/anim.gif", TPictureKind::pkNone},
          Case{"/home/ana/show.php", TPictureKind::pkNone}, Case{"/home/ana/jpg", TPictureKind::pkNone},
          Case{"", TPictureKind::pkNone}})
        EXPECT_EQ(PictureKindOfEnding(c.path), c.kind) << c.path;
}

// The return value tells whether a decoder ran. It is false for pkNone, and the work bitmap then
// stays empty. It is true after a JPEG or a BMP decode.
TEST(Wallpaper, DecodeTellsWhetherAPictureWasDecoded) {
    platform::TBitmap work;
    EXPECT_FALSE(DecodePictureFile(TPictureKind::pkNone, PictureFixture("photo.jpg"), work));
    EXPECT_TRUE(work.Empty());
    EXPECT_TRUE(DecodePictureFile(TPictureKind::pkJPEG, PictureFixture("photo.jpg"), work));
    EXPECT_FALSE(work.Empty());
    EXPECT_TRUE(DecodePictureFile(TPictureKind::pkBitmap, PictureFixture("bmp24.bmp"), work));
}

} // namespace

namespace {

// Runs work with an event waiting; true when the event was handled before the
// work returned. An event left over is dropped with its context.
bool EventHandledDuring(const std::function<void()> &work) {
    QObject context;
    bool handled = false;
    // A zero-delay single shot fires only when posted events are processed, so handled becomes
    // true only if work itself runs the event loop.
    QTimer::singleShot(0, &context, [&] { handled = true; });
    work();
    return handled;
}

// A bare X server of its own as the desktop, and a folder for the file.
class WallpaperOnX : public ::testing::Test {
protected:
    void SetUp() override {
        // A test is skipped, not failed, when the X server cannot be started.
        if (!x.Running())
            GTEST_SKIP() << "Xvfb could not be started";
    }

    // The root window is 64 by 48, the size of the test pictures, so pixel (2,2) lies in the first
    // block and (60,44) in the last.
    PrivateXServer x{64, 48};
    ScopedEnv desktop{"MURALTO_DESKTOP", std::string("x11")};
    TempDir dir;
};

TEST_F(WallpaperOnX, WindowsHandleTheirEventsWhileTheWallpaperIsWrittenAndHandedOver) {
    const platform::TBitmap picture = SolidBlocks(64, 48, 2, 2);

    // An event waiting when the write begins is handled before the write returns.
    bool written = false;
    EXPECT_TRUE(EventHandledDuring([&] { written = WriteWallpaperFile(picture, dir.File("wallpaper.bmp")); }))
        << "while the file was written";
    // Stops here if the write failed, because the checks below load the written file.
    ASSERT_TRUE(written);
    platform::TBitmap file;
    file.LoadFromFile(dir.File("wallpaper.bmp"));
    // Only the size is compared here; WriteAndApplyShowsTheWrittenPictureOnTheDesktop compares the
    // bytes.
    EXPECT_EQ(file.ByteSize(), picture.ByteSize());

    // The same while the desktop takes the picture.
    EXPECT_TRUE(EventHandledDuring([&] { ApplyWallpaperFile(dir.File("wallpaper.bmp"), picture); }))
        << "while the desktop took the picture";
    std::uint8_t shown[3], block[3];
    // The root pixel at (60,44) must have the colour of block (1,1) of the 2 by 2 picture, which
    // shows the desktop now displays it.
    ASSERT_TRUE(x.RootPixel(60, 44, shown));
    BlockColour(1, 1, block);
    EXPECT_EQ(std::vector<std::uint8_t>(shown, shown + 3), std::vector<std::uint8_t>(block, block + 3));
}

} // namespace

namespace {

// Colour and RootColour wrap three colour bytes in a vector so EXPECT_EQ can compare and print
// them. RootColour records a failure but still returns zeros when the pixel cannot be read.
std::vector<std::uint8_t> Colour(int column, int row) {
    std::uint8_t rgb[3];
    BlockColour(column, row, rgb);
    return {rgb, rgb + 3};
}

std::vector<std::uint8_t> RootColour(const PrivateXServer &x, int px, int py) {
    std::uint8_t rgb[3] = {};
    EXPECT_TRUE(x.RootPixel(px, py, rgb));
    return {rgb, rgb + 3};
}

TEST(Wallpaper, WindowsHandleTheirEventsWhileABitmapFileIsRead) {
    platform::TBitmap work;
    bool decoded = false;
    EXPECT_TRUE(EventHandledDuring(
        [&] { decoded = DecodePictureFile(TPictureKind::pkBitmap, PictureFixture("bmp24.bmp"), work); }));
    EXPECT_TRUE(decoded);
    EXPECT_FALSE(work.Empty());
}

// The cancel is posted as an event, so it can only arrive if the JPEG decode runs the event loop.
// The EAbort it causes leaves the 4-pixel-wide bitmap unchanged, and the following decode
// succeeds, so the cancel does not carry over.
TEST(Wallpaper, ACancelWhileAPictureFileIsReadEndsItsDecode) {
    platform::TBitmap work = SolidBlocks(4, 4, 1, 1);
    QTimer::singleShot(0, [] { platform::CancelPictureDecoding(); });
    EXPECT_THROW(DecodePictureFile(TPictureKind::pkJPEG, PictureFixture("photo.jpg"), work), platform::EAbort);
    EXPECT_EQ(work.Width(), 4);
    // The next decode is not affected.
    EXPECT_TRUE(DecodePictureFile(TPictureKind::pkJPEG, PictureFixture("photo.jpg"), work));
}

TEST_F(WallpaperOnX, WriteAndApplyShowsTheWrittenPictureOnTheDesktop) {
    const platform::TBitmap picture = SolidBlocks(64, 48, 2, 2);

    bool applied = false;
    EXPECT_TRUE(EventHandledDuring([&] { applied = WriteAndApplyWallpaperFile(picture, dir.File("wallpaper.bmp")); }))
        << "while the file was written and the picture scaled";
    ASSERT_TRUE(applied);
    platform::TBitmap written;
    written.LoadFromFile(dir.File("wallpaper.bmp"));
    EXPECT_EQ(written.ByteSize(), picture.ByteSize());
    // The pixels are compared byte for byte from the first scan line, not just the size.
    EXPECT_TRUE(std::equal(picture.ScanLine(0), picture.ScanLine(0) + picture.ByteSize(), written.ScanLine(0)));
    EXPECT_EQ(RootColour(x, 2, 2), Colour(0, 0));
    EXPECT_EQ(RootColour(x, 60, 44), Colour(1, 1));
}

TEST(Wallpaper, WriteAndApplyOfNoPictureWritesAndShowsNothing) {
    TempDir dir;
    // An empty bitmap makes the call return false before any file is created.
    EXPECT_FALSE(WriteAndApplyWallpaperFile(platform::TBitmap(), dir.File("wallpaper.bmp")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("wallpaper.bmp")));
}

TEST_F(WallpaperOnX, AFailedWriteLeavesTheDesktopAsItWas) {
    // The first call puts the one-block picture on the desktop, so the root pixel shows block
    // (0,0). The second call targets a folder that does not exist and throws EFCreateError. The
    // desktop must still show the first picture, and the folder must not be created.
    ASSERT_TRUE(WriteAndApplyWallpaperFile(SolidBlocks(64, 48, 1, 1), dir.File("wallpaper.bmp")));
    ASSERT_EQ(RootColour(x, 60, 44), Colour(0, 0));

    // The picture is scaled while the write fails; the desktop is not given it.
    EXPECT_THROW(WriteAndApplyWallpaperFile(SolidBlocks(64, 48, 2, 2), dir.File("missing/wallpaper.bmp")),
                 platform::EFCreateError);
    EXPECT_EQ(RootColour(x, 60, 44), Colour(0, 0));
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

} // namespace
