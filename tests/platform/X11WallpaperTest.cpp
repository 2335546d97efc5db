/*
 * Checks how the X11 root-window picture is set, against a private Xvfb server of 64 by 48 pixels.
 * The picture comes either from a bitmap file or from a bitmap in memory. An equal-size picture is
 * drawn pixel for pixel; any other size is scaled to cover the screen with its centred part kept.
 * The result is published through the _XROOTPMAP_ID and ESETROOT_PMAP_ID root properties. The
 * BareX fixture starts the server, skips its tests when the server does not run, and reads root
 * pixels, block colours and property values back over its own connections. CoveringAreaMeans works
 * out on its own what every screen pixel should be, and FirstDifference compares that with what
 * the server shows. The last tests go through the general wallpaper call with the X11 backend
 * forced, and check that an unreachable display makes the call return false.
 */
#include "tests/support/Pictures.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TempDir.h"

#include "platform/desktop/DesktopWallpaper.h"
#include "platform/desktop/X11Wallpaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace platform;
using namespace testing_support;

namespace {

// The server's screen size; the fixed test points such as (63, 47) and (50, 40) assume exactly
// these values.
constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;

class BareX : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp stops the test body from running, so a machine without Xvfb reports
        // skipped tests rather than failures.
        if (!m_server.Running())
            GTEST_SKIP() << "Xvfb could not be started";
    }
    // One root-window pixel as red, green, blue; a failed read is recorded as a test failure and
    // the zeros are returned.
    std::array<std::uint8_t, 3> Root(int x, int y) {
        std::array<std::uint8_t, 3> rgb{};
        EXPECT_TRUE(m_server.RootPixel(x, y, rgb.data()));
        return rgb;
    }
    // The colour SolidBlocks gives the block at that column and row, in the form Root returns so
    // the two compare with EXPECT_EQ.
    std::array<std::uint8_t, 3> Block(int column, int row) {
        std::array<std::uint8_t, 3> rgb{};
        BlockColour(column, row, rgb.data());
        return rgb;
    }
    // Reads the single pixmap ID stored on the root under the named property, over a connection of
    // its own; a missing property or anything but one XA_PIXMAP item gives None.
    Pixmap Property(const char *name) {
        Display *d = XOpenDisplay(m_server.Display().c_str());
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char *data = nullptr;
        Pixmap p = None;
        // Offset 0 and length 1 (in 32-bit units) fetch exactly one pixmap ID.
        if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, name, False), 0, 1, False, XA_PIXMAP, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1)
            p = *reinterpret_cast<Pixmap *>(data);
        // The property data was allocated by Xlib, so it is released with XFree even when it held
        // no usable value.
        if (data)
            XFree(data);
        XCloseDisplay(d);
        return p;
    }

    // gtest builds a fresh fixture for every test, so each test starts its own server.
    PrivateXServer m_server{kScreenWidth, kScreenHeight};
    TempDir m_dir;
};

TEST_F(BareX, PictureOfTheScreenSizeShowsPixelForPixel) {
    TBitmap picture;
    picture.SetSize(kScreenWidth, kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // Bitmap rows hold blue, green, red, so x*4 is blue, y*5 green and x*y red; the cast
            // wraps, e.g. 63*47 = 2961 becomes 2961 - 11*256 = 145.
            std::uint8_t *p = picture.ScanLine(y) + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 5);
            p[2] = static_cast<std::uint8_t>(x * y);
        }
    picture.SaveToFile(m_dir.File("wallpaper.bmp"));
    ASSERT_TRUE(SetX11RootPicture(m_dir.File("wallpaper.bmp")));
    // The four corners and two inner points; any shift or scaling of an equal-size picture would
    // show at the corners.
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {17, 31}, {40, 9}}) {
        const auto rgb = Root(x, y);
        // Root gives red first, so its first byte is compared with the value written to the
        // bitmap's third byte.
        EXPECT_EQ(rgb[0], static_cast<std::uint8_t>(x * y)) << x << "," << y;
        EXPECT_EQ(rgb[1], static_cast<std::uint8_t>(y * 5)) << x << "," << y;
        EXPECT_EQ(rgb[2], static_cast<std::uint8_t>(x * 4)) << x << "," << y;
    }
    // Both properties are set and name the same pixmap.
    EXPECT_NE(Property("_XROOTPMAP_ID"), static_cast<Pixmap>(None));
    EXPECT_EQ(Property("_XROOTPMAP_ID"), Property("ESETROOT_PMAP_ID"));
}

TEST_F(BareX, SmallerPictureIsScaledToFillTheScreen) {
    // Half the screen's size in each direction, 2 x 2 blocks.
    const TBitmap picture = SolidBlocks(kScreenWidth / 2, kScreenHeight / 2, 2, 2);
    // Each 16 by 12 block doubles to a 32 by 24 quarter of the screen, so points well inside each
    // quarter show a single block colour, free of blending at the seams.
    ASSERT_TRUE(SetX11RootPicture(picture));
    EXPECT_EQ(Root(10, 10), Block(0, 0));
    EXPECT_EQ(Root(50, 10), Block(1, 0));
    EXPECT_EQ(Root(10, 40), Block(0, 1));
    EXPECT_EQ(Root(50, 40), Block(1, 1));
}

TEST_F(BareX, LargePictureOfAnotherShapeKeepsItsProportions) {
    // Three times as wide as the screen's shape: the middle third fills it.
    const TBitmap picture = SolidBlocks(kScreenWidth * 6, kScreenHeight * 2, 3, 1);
    // The picture is 384 by 96, so scale = max(64/384, 48/96) = 0.5, giving 192 by 48. The centred
    // 64 screen columns come from picture columns 128 to 255, which is exactly the middle of three
    // 128-wide blocks, so even columns 1 and 62 show it.
    ASSERT_TRUE(SetX11RootPicture(picture));
    EXPECT_EQ(Root(1, 24), Block(1, 0));
    EXPECT_EQ(Root(62, 24), Block(1, 0));
}

// A picture of pixels from a fixed sequence of numbers.
TBitmap Noise(int width, int height, unsigned seed) {
    // Every byte of every pixel, all three channels, takes the next value of the sequence, so one
    // size and seed always give the same picture.
    TBitmap picture;
    picture.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) {
            // Unsigned arithmetic wraps modulo 2^32; the cast keeps bits 16 to 23 of the new
            // state.
            seed = seed * 1103515245u + 12345u;
            picture.ScanLine(y)[x] = static_cast<std::uint8_t>(seed >> 16);
        }
    return picture;
}

// The picture scaled to cover a screen of that size, worked out plainly: the
// centred part of the picture with the screen's proportions is cut into one
// block per screen pixel (block edges rounded to the nearest picture pixel,
// at least one pixel each), and each screen pixel is its block's mean,
// rounded half up.
RgbPicture CoveringAreaMeans(const TBitmap &picture, int width, int height) {
    // Cover scale: the larger ratio makes the scaled picture fill both directions and overflow in
    // one. For 333 by 97 it is max(0.192, 0.495) = 0.495, so about 129 of the 333 columns,
    // centred, reach the screen.
    const double scale =
        std::max(static_cast<double>(width) / picture.Width(), static_cast<double>(height) / picture.Height());
    // Gives the half-open source range [from, to) for destination index i along one axis: crop is
    // the picture length mapped onto the screen, and offset centres it. For 50 by 70: scale =
    // 1.28, vertical crop = 48/1.28 = 37.5 and offset = 16.25. Screen row 0 then spans picture
    // rows lround(16.25) = 16 to lround(16.25 + 0.78125) = 17.
    auto block = [](int i, int dest, int source, double scale) {
        const double crop = dest / scale;
        const double offset = (source - crop) / 2;
        auto edge = [&](int k) {
            // Because scale is the larger ratio, crop never exceeds source, so the clamp only
            // guards rounding at the two ends.
            return std::clamp(static_cast<int>(std::lround(offset + k * crop / dest)), 0, source);
        };
        // When enlarging, neighbouring screen pixels round to the same edge. Keeping from below
        // source and to at least from + 1 gives every block at least one pixel, so n is never
        // zero; for the 1 by 1 picture every block is [0, 1).
        const int from = std::min(edge(i), source - 1);
        return std::pair{from, std::max(edge(i + 1), from + 1)};
    };
    RgbPicture out;
    out.width = width;
    out.height = height;
    out.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int dy = 0; dy < height; ++dy) {
        const auto [y0, y1] = block(dy, height, picture.Height(), scale);
        for (int dx = 0; dx < width; ++dx) {
            const auto [x0, x1] = block(dx, width, picture.Width(), scale);
            // Sums are 64-bit, so a block of any size here cannot overflow.
            std::uint64_t sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += picture.ScanLine(y)[x * 3 + c];
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
            std::uint8_t *p = &out.rgb[(static_cast<std::size_t>(dy) * width + dx) * 3];
            for (int c = 0; c < 3; ++c) // blue, green, red in the bitmap
                p[2 - c] = static_cast<std::uint8_t>((2 * sum[c] + n) / (2 * n));
        }
    }
    return out;
}

// An empty string when the pictures match, otherwise the first differing pixel in row order, so a
// failing EXPECT_EQ against "" prints where and by how much they differ.
std::string FirstDifference(const RgbPicture &expected, const RgbPicture &actual) {
    if (expected.width != actual.width || expected.height != actual.height)
        return "the sizes differ";
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x)
            for (int c = 0; c < 3; ++c)
                if (expected.At(x, y)[c] != actual.At(x, y)[c])
                    return "at " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c) +
                           ": " + std::to_string(expected.At(x, y)[c]) + " expected, " +
                           std::to_string(actual.At(x, y)[c]) + " shown";
    return {};
}

TEST_F(BareX, EveryScreenPixelIsTheMeanOfThePicturePixelsItCovers) {
    struct Size {
        int width, height;
    };
    // The screen's size, shrunk by whole and broken ratios, cut at the sides or
    // at the top and bottom, enlarged, and shapes far from the screen's.
    const std::vector<Size> sizes = {{64, 48}, {128, 96}, {200, 150}, {333, 97}, {97, 333},
                                     {50, 70}, {21, 10},  {1000, 40}, {5, 900},  {1, 1}};
    for (const Size size : sizes) {
        // The seed depends on the size, so each size gets its own picture.
        const TBitmap picture = Noise(size.width, size.height, static_cast<unsigned>(size.width * 7919 + size.height));
        ASSERT_TRUE(SetX11RootPicture(picture)) << size.width << " x " << size.height;
        EXPECT_EQ(FirstDifference(CoveringAreaMeans(picture, kScreenWidth, kScreenHeight), m_server.RootPicture()), "")
            << size.width << " x " << size.height;
    }
    // A server that cannot share our memory gets the same pixels through the connection.
    PrivateXServer unshared(kScreenWidth, kScreenHeight, false);
    // Unlike the fixture's server, a second server that fails to start fails the test outright.
    ASSERT_TRUE(unshared.Running());
    // A shrink by a broken ratio and a picture cut at top and bottom are enough to compare the
    // connection path with the shared-memory one.
    for (const Size size : {sizes[2], sizes[5]}) {
        const TBitmap picture = Noise(size.width, size.height, 7u);
        ASSERT_TRUE(SetX11RootPicture(picture)) << size.width << " x " << size.height;
        EXPECT_EQ(FirstDifference(CoveringAreaMeans(picture, kScreenWidth, kScreenHeight), unshared.RootPicture()), "")
            << size.width << " x " << size.height << " without shared memory";
    }
}

TEST_F(BareX, NewPictureReplacesTheOldAndReleasesItsPixmap) {
    ASSERT_TRUE(SetX11RootPicture(SolidBlocks(8, 6, 1, 1)));
    const Pixmap first = Property("_XROOTPMAP_ID");
    ASSERT_TRUE(SetX11RootPicture(SolidBlocks(8, 6, 2, 2)));
    const Pixmap second = Property("_XROOTPMAP_ID");
    // Each new picture gets a new pixmap rather than being drawn into the old one.
    EXPECT_NE(first, second);
    EXPECT_EQ(Root(50, 40), Block(1, 1));

    Display *d = XOpenDisplay(m_server.Display().c_str());
    // Static so the captureless lambda, which converts to the XErrorHandler function pointer, can
    // reach the counter.
    static int errors;
    errors = 0;
    // Xlib's default handler would end the process on the error expected below, so it is replaced
    // while the old pixmap is queried.
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) {
        ++errors;
        return 0;
    });
    Window root;
    int x, y;
    unsigned w, h, border, depth;
    // Errors arrive asynchronously; XSync waits until the server has answered, so the handler has
    // run before errors is read.
    XGetGeometry(d, first, &root, &x, &y, &w, &h, &border, &depth);
    XSync(d, False);
    EXPECT_EQ(errors, 1) << "the old pixmap is still alive";
    // The pixmap now on the root must still exist; XGetGeometry returns nonzero on success.
    EXPECT_TRUE(XGetGeometry(d, second, &root, &x, &y, &w, &h, &border, &depth));
    XSetErrorHandler(old);
    XCloseDisplay(d);
}

TEST_F(BareX, InvalidFileLeavesTheRootAsItWas) {
    ASSERT_TRUE(SetX11RootPicture(SolidBlocks(8, 6, 1, 1)));
    WriteFileBytes(m_dir.File("wallpaper.bmp"), "<html>not a bitmap</html>");
    EXPECT_FALSE(SetX11RootPicture(m_dir.File("wallpaper.bmp")));
    // An empty TBitmap is refused like an unreadable file.
    EXPECT_FALSE(SetX11RootPicture(TBitmap()));
    // The single block of the earlier picture still covers the root, so neither failed call
    // changed it.
    EXPECT_EQ(Root(30, 30), Block(0, 0));
}

TEST_F(BareX, HandOverThroughTheForcedBackend) {
    // Points the general wallpaper call at the X11 backend for this test.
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
    // The file holds text, not a bitmap, so blocks on screen can only come from the picture passed
    // in.
    ASSERT_TRUE(SetDesktopWallpaper(m_dir.File("wallpaper.bmp"), SolidBlocks(kScreenWidth, kScreenHeight, 2, 2)));
    EXPECT_EQ(Root(5, 5), Block(0, 0));
    EXPECT_EQ(Root(60, 44), Block(1, 1));
}

TEST(BareXWithoutServer, FailsQuietly) {
    // A display number with no server behind it; the call must only return false.
    ScopedEnv display("DISPLAY", std::string(":9999"));
    EXPECT_FALSE(SetX11RootPicture(SolidBlocks(8, 6, 1, 1)));
}

} // namespace
