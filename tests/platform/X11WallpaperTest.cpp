#include "Pictures.h"
#include "PrivateXServer.h"
#include "TempDir.h"

#include "platform/desktop/DesktopWallpaper.h"
#include "platform/desktop/X11Wallpaper.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace platform;
using namespace testing_support;

namespace {

constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;

class BareX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_server.Running())
            GTEST_SKIP() << "Xvfb could not be started";
    }
    std::array<std::uint8_t, 3> Root(int x, int y) {
        std::array<std::uint8_t, 3> rgb{};
        EXPECT_TRUE(m_server.RootPixel(x, y, rgb.data()));
        return rgb;
    }
    std::array<std::uint8_t, 3> Block(int column, int row) {
        std::array<std::uint8_t, 3> rgb{};
        BlockColour(column, row, rgb.data());
        return rgb;
    }
    Pixmap Property(const char *name) {
        Display *d = XOpenDisplay(m_server.Display().c_str());
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        Pixmap p = None;
        if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, name, False), 0, 1, False, XA_PIXMAP, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1)
            p = *reinterpret_cast<Pixmap *>(data);
        if (data)
            XFree(data);
        XCloseDisplay(d);
        return p;
    }

    PrivateXServer m_server{kScreenWidth, kScreenHeight};
    TempDir m_dir;
};

TEST_F(BareX, PictureOfTheScreenSizeShowsPixelForPixel) {
    TBitmap picture;
    picture.SetSize(kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            std::uint8_t *p = picture.ScanLine(y) + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>(x * y);
        }
    picture.SaveToFile(m_dir.File("wallpaper.bmp"));
    ASSERT_TRUE(SetX11RootPicture(m_dir.File("wallpaper.bmp")));
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {17, 31}, {40, 9}}) {
        const auto rgb = Root(x, y);
        EXPECT_EQ(rgb[0], static_cast<std::uint8_t>(x * y)) << x << "," << y;
        EXPECT_EQ(rgb[1], static_cast<std::uint8_t>(y * 5)) << x << "," << y;
        EXPECT_EQ(rgb[2], static_cast<std::uint8_t>(x * 4)) << x << "," << y;
    }
    EXPECT_NE(Property("_XROOTPMAP_ID"), static_cast<Pixmap>(None));
    EXPECT_EQ(Property("_XROOTPMAP_ID"), Property("ESETROOT_PMAP_ID"));
}

TEST_F(BareX, SmallerPictureIsScaledToFillTheScreen) {
    // Half the screen's size in each direction, 2 x 2 blocks.
    const TBitmap picture = SolidBlocks(kScreenWidth / 2, kScreenHeight / 2, 2, 2);
    ASSERT_TRUE(SetX11RootPicture(picture));
    EXPECT_EQ(Root(10, 10), Block(0, 0));
    EXPECT_EQ(Root(50, 10), Block(1, 0));
    EXPECT_EQ(Root(10, 40), Block(0, 1));
    EXPECT_EQ(Root(50, 40), Block(1, 1));
}

TEST_F(BareX, LargePictureOfAnotherShapeKeepsItsProportions) {
    // Three times as wide as the screen's shape: the middle third fills it.
    const TBitmap picture = SolidBlocks(kScreenWidth * 6, kScreenHeight * 2, 3, 1);
    ASSERT_TRUE(SetX11RootPicture(picture));
    EXPECT_EQ(Root(1, 24), Block(1, 0));
    EXPECT_EQ(Root(62, 24), Block(1, 0));
}

TEST_F(BareX, NewPictureReplacesTheOldAndReleasesItsPixmap) {
    ASSERT_TRUE(SetX11RootPicture(SolidBlocks(8, 6, 1, 1)));
    const Pixmap first = Property("_XROOTPMAP_ID");
    ASSERT_TRUE(SetX11RootPicture(SolidBlocks(8, 6, 2, 2)));
    const Pixmap second = Property("_XROOTPMAP_ID");
    EXPECT_NE(first, second);
    EXPECT_EQ(Root(50, 40), Block(1, 1));

    Display *d = XOpenDisplay(m_server.Display().c_str());
    static int errors;
    errors = 0;
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) {
        ++errors;
        return 0;
    });
    Window root;
    int x, y;
    unsigned w, h, border, depth;
    XGetGeometry(d, first, &root, &x, &y, &w, &h, &border, &depth);
    XSync(d, False);
    EXPECT_EQ(errors, 1) << "the old pixmap is still alive";
    EXPECT_TRUE(XGetGeometry(d, second, &root, &x, &y, &w, &h, &border, &depth));
    XSetErrorHandler(old);
    XCloseDisplay(d);
}

TEST_F(BareX, InvalidFileLeavesTheRootAsItWas) {
    ASSERT_TRUE(SetX11RootPicture(SolidBlocks(8, 6, 1, 1)));
    WriteFileBytes(m_dir.File("wallpaper.bmp"), "<html>not a bitmap</html>");
    EXPECT_FALSE(SetX11RootPicture(m_dir.File("wallpaper.bmp")));
    EXPECT_FALSE(SetX11RootPicture(TBitmap()));
    EXPECT_EQ(Root(30, 30), Block(0, 0));
}

TEST_F(BareX, HandOverThroughTheForcedBackend) {
    ScopedEnv forced("MURALTO_DESKTOP", std::string("x11"));
    SolidBlocks(kScreenWidth, kScreenHeight, 2, 2).SaveToFile(m_dir.File("wallpaper.bmp"));
    ASSERT_TRUE(SetDesktopWallpaper(m_dir.File("wallpaper.bmp")));
    EXPECT_EQ(Root(5, 5), Block(0, 0));
    EXPECT_EQ(Root(60, 44), Block(1, 1));
}

TEST_F(BareX, HandOverWithThePictureInMemoryDrawsThatPicture) {
    ScopedEnv forced("MURALTO_DESKTOP", std::string("x11"));
    // The file is not read again: the picture given stands for it.
    WriteFileBytes(m_dir.File("wallpaper.bmp"), "not read");
    ASSERT_TRUE(SetDesktopWallpaper(m_dir.File("wallpaper.bmp"), SolidBlocks(kScreenWidth, kScreenHeight, 2, 2)));
    EXPECT_EQ(Root(5, 5), Block(0, 0));
    EXPECT_EQ(Root(60, 44), Block(1, 1));
}

TEST(BareXWithoutServer, FailsQuietly) {
    ScopedEnv display("DISPLAY", std::string(":9999"));
    EXPECT_FALSE(SetX11RootPicture(SolidBlocks(8, 6, 1, 1)));
}

} // namespace
