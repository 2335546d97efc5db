// The hand-over to the desktops' own programs, run for real in a session of
// the test's own on an X server of its own: each desktop shows the picture,
// and the next one, whatever style hid the picture before.

#include "tests/support/DesktopSession.h"
#include "tests/support/FakeToolRunner.h"
#include "tests/support/Pictures.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TempDir.h"

#include "platform/desktop/DesktopWallpaper.h"
#include "platform/desktop/X11DesktopWindow.h"
#include "platform/picture/Bitmap.h"

#include <gtest/gtest.h>

#include <QStandardPaths>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace platform;
using namespace testing_support;

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// pcmanfm-qt does not start on a very small screen.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Builds a picture of the screen's size in one colour, three bytes per pixel.
TBitmap OneColour(const Rgb &rgb) {
    TBitmap bitmap;
    bitmap.SetSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t *p = bitmap.ScanLine(y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            // Bytes go in blue, green, red order, so an Rgb is read as red, green, blue: kFirst's
            // 200 lands in p[2].
            p[0] = rgb[2];
            p[1] = rgb[1];
            p[2] = rgb[0];
        }
    }
    return bitmap;
}

// True once the condition holds, polling for up to a minute.
bool Eventually(const std::function<bool()> &condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        // Polls every 50 ms until the minute is up.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last check after the deadline, so a condition that turns true during the final sleep
    // still counts.
    return condition();
}

// Searches the executable path, so a missing desktop program skips its test instead of failing it.
bool Installed(const char *program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

class RealDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // Without its own X server or session bus, the test is skipped rather than failed.
        if (!m_x.Running())
            GTEST_SKIP() << "Xvfb could not be started";
        if (!m_session.Running())
            GTEST_SKIP() << "no D-Bus session bus (dbus-daemon)";
    }
    Rgb Centre() {
        Rgb rgb{};
        // Reads the pixel at (320, 240), the centre of the private server's root window.
        m_x.RootPixel(kWidth / 2, kHeight / 2, rgb.data());
        return rgb;
    }
    // The centre of the screen shows that colour; a desktop that draws the
    // picture itself may shade it a little.
    bool Shows(const Rgb &rgb) {
        const Rgb shown = Centre();
        for (std::size_t i = 0; i < rgb.size(); ++i)
            if (std::abs(shown[i] - rgb[i]) > 12)
                return false;
        return true;
    }
    // Writes a picture of one colour as the program's file and hands it to
    // the desktop of that key, as the programs do after each decode.
    bool HandOver(const std::string &key, const Rgb &rgb) {
        // The desktop key is handed to the wallpaper code through MURALTO_DESKTOP for this
        // hand-over.
        ScopedEnv forced("MURALTO_DESKTOP", key);
        const TBitmap picture = OneColour(rgb);
        // The file is written before the hand-over, because the desktop is given its path.
        picture.SaveToFile(WallpaperFile());
        return SetDesktopWallpaper(WallpaperFile(), picture);
    }
    std::string WallpaperFile() const { return m_folder.File("wallpaper.bmp"); }
    std::string Tool(const QString &program, const QStringList &arguments) { return m_session.Run(program, arguments); }

    PrivateXServer m_x{kWidth, kHeight};
    // After the X server: its programs end before the server does.
    DesktopSession m_session;
    TempDir m_folder;
};

const Rgb kFirst{200, 30, 40};
const Rgb kSecond{20, 180, 60};

TEST_F(RealDesktop, XfceShowsEachPictureAlsoAfterTheStyleNone) {
    if (!Installed("xfdesktop") || !Installed("xfconf-query"))
        GTEST_SKIP() << "xfdesktop4 and xfconf are not installed";
    ASSERT_TRUE(m_session.Start("xfdesktop", {"--disable-wm-check"}));
    // The desktop has made its backdrop's settings once it draws.
    QString style;
    // Waits until xfconf lists a backdrop image-style property. If several lines match, the last
    // one is kept, and every later read and write uses it.
    ASSERT_TRUE(Eventually([&] {
        const QString list = QString::fromStdString(Tool("xfconf-query", {"-c", "xfce4-desktop", "-l"}));
        for (const QString &line : list.split('\n'))
            if (line.startsWith("/backdrop/") && line.endsWith("/image-style"))
                style = line;
        return !style.isEmpty();
    }));
    // The user's backdrop style "None": only the colour shows.
    Tool("xfconf-query", {"-c", "xfce4-desktop", "-p", style, "-s", "0"});
    // Reading the value back makes sure the style is 0 before the first hand-over.
    ASSERT_EQ(Tool("xfconf-query", {"-c", "xfce4-desktop", "-p", style}), "0");
    // Neither colour is at the centre yet, so a later Shows can only come from the hand-over.
    ASSERT_TRUE(Eventually([&] { return !Shows(kFirst) && !Shows(kSecond); }));

    ASSERT_TRUE(HandOver("xfce", kFirst));
    EXPECT_TRUE(Eventually([&] { return Shows(kFirst); })) << "the first picture is not shown";
    // The hand-over has changed the style from 0 to 5.
    EXPECT_EQ(Tool("xfconf-query", {"-c", "xfce4-desktop", "-p", style}), "5");
    // The second picture must also show, now starting from the style the first hand-over left.
    ASSERT_TRUE(HandOver("xfce", kSecond));
    EXPECT_TRUE(Eventually([&] { return Shows(kSecond); })) << "the second picture is not shown";
}

TEST_F(RealDesktop, LxdeWithItsDesktopShowsEachPicture) {
    if (!Installed("pcmanfm"))
        GTEST_SKIP() << "pcmanfm is not installed";
    ASSERT_TRUE(m_session.Start("pcmanfm", {"--desktop", "--profile", "LXDE"}));
    // Waits for pcmanfm's own desktop window to be mapped, so the hand-over goes to pcmanfm rather
    // than to the root window.
    ASSERT_TRUE(Eventually([] { return X11DesktopWindowOf("pcmanfm") == TDesktopWindow::Shown; }));
    ASSERT_TRUE(HandOver("lxde", kFirst));
    EXPECT_TRUE(Eventually([&] { return Shows(kFirst); })) << "the first picture is not shown";
    ASSERT_TRUE(HandOver("lxde", kSecond));
    EXPECT_TRUE(Eventually([&] { return Shows(kSecond); })) << "the second picture is not shown";
}

TEST_F(RealDesktop, LxqtShowsEachPictureAlsoAfterTheModeNone) {
    if (!Installed("pcmanfm-qt"))
        GTEST_SKIP() << "pcmanfm-qt is not installed";
    // The user's choice of only the background colour.
    const std::filesystem::path profile = m_session.Home().Path() / ".config/pcmanfm-qt/lxqt";
    // The settings are written before pcmanfm-qt starts, so it starts with the mode none.
    std::filesystem::create_directories(profile);
    WriteFileBytes((profile / "settings.conf").string(), "[Desktop]\nBgColor=#000000\nWallpaperMode=none\n");
    ASSERT_TRUE(m_session.Start("pcmanfm-qt", {"--desktop", "--profile=lxqt"}));
    ASSERT_TRUE(Eventually([] { return X11DesktopWindowOf("pcmanfm-qt") == TDesktopWindow::Shown; }));
    ASSERT_TRUE(HandOver("lxqt", kFirst));
    EXPECT_TRUE(Eventually([&] { return Shows(kFirst); })) << "the first picture is not shown";
    ASSERT_TRUE(HandOver("lxqt", kSecond));
    EXPECT_TRUE(Eventually([&] { return Shows(kSecond); })) << "the second picture is not shown";
}

TEST_F(RealDesktop, LxdeWithoutItsDesktopShowsThePictureOnTheRootWindow) {
    // pcmanfm --set-wallpaper would never return here: it is not run.
    ScopedToolRunner runner;
    // With no desktop window, the hand-over draws on the root window itself, so the centre must
    // match exactly, with no tolerance.
    ASSERT_TRUE(HandOver("lxde", kFirst));
    EXPECT_EQ(Centre(), kFirst);
    ASSERT_TRUE(HandOver("lxde", kSecond));
    EXPECT_EQ(Centre(), kSecond);
    // runner->runs holds each tool run asked for; none was asked for here.
    EXPECT_TRUE(runner->runs.empty());
}

TEST_F(RealDesktop, GnomeAndCinnamonPictureStyleNoneBecomesZoom) {
    if (!Installed("gsettings"))
        GTEST_SKIP() << "gsettings is not installed";
    struct Desktop {
        const char *key;
        const char *schema;
    };
    for (const Desktop &d :
         {Desktop{"gnome", "org.gnome.desktop.background"}, Desktop{"cinnamon", "org.cinnamon.desktop.background"}}) {
        // A missing schema counts as a failure, not a skip, and the loop goes on to the next
        // desktop.
        if (Tool("gsettings", {"list-schemas"}).find(d.schema) == std::string::npos) {
            ADD_FAILURE() << d.schema << " is not installed";
            continue;
        }
        Tool("gsettings", {"set", d.schema, "picture-options", "none"});
        // gsettings prints strings in quotes, hence the quotes in the expected values.
        ASSERT_EQ(Tool("gsettings", {"get", d.schema, "picture-options"}), "'none'") << d.key;
        ASSERT_TRUE(HandOver(d.key, kFirst)) << d.key;
        EXPECT_EQ(Tool("gsettings", {"get", d.schema, "picture-options"}), "'zoom'") << d.key;
        const std::string uri = Tool("gsettings", {"get", d.schema, "picture-uri"});
        const std::string folder = (m_session.Home().Path() / ".local/share/muralto/wallpaper-").string();
        EXPECT_EQ(uri.rfind("'file://" + folder, 0), 0u) << d.key << ": " << uri;
        // The style the user chose is kept.
        Tool("gsettings", {"set", d.schema, "picture-options", "centered"});
        ASSERT_TRUE(HandOver(d.key, kSecond)) << d.key;
        EXPECT_EQ(Tool("gsettings", {"get", d.schema, "picture-options"}), "'centered'") << d.key;
        // Each hand-over gives the picture a new file name, so the URI must change.
        EXPECT_NE(Tool("gsettings", {"get", d.schema, "picture-uri"}), uri) << d.key << ": no fresh name";
    }
}

// A window of a program's desktop made by the test: its WM_CLASS instance
// name, the desktop window type or not, mapped.
class DesktopWindowOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_x.Running())
            GTEST_SKIP() << "Xvfb could not be started";
        m_display = XOpenDisplay(m_x.Display().c_str());
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override {
        if (m_display)
            XCloseDisplay(m_display);
    }
    // Creates and maps a window with the given WM_CLASS instance name and the class "Desktop". The
    // window is a child of parent, or of the root window when parent is 0, and is typed as a
    // desktop window when desktopType is set.
    Window Make(const char *name, bool desktopType, Window parent = 0) {
        const Window window = XCreateSimpleWindow(m_display, parent ? parent : DefaultRootWindow(m_display), 0, 0,
                                                  kWidth, kHeight, 0, 0, 0);
        // XClassHint's fields are non-const char pointers, hence the casts.
        XClassHint hint{const_cast<char *>(name), const_cast<char *>("Desktop")};
        XSetClassHint(m_display, window, &hint);
        if (desktopType) {
            const Atom type = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
            // One 32-bit atom, replacing any earlier window type.
            XChangeProperty(m_display, window, XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(&type), 1);
        }
        XMapWindow(m_display, window);
        // Waits until the server has created and mapped the window, so the next query sees it.
        XSync(m_display, False);
        return window;
    }

    PrivateXServer m_x{kWidth, kHeight};
    Display *m_display = nullptr;
};

TEST_F(DesktopWindowOnX, OnlyAMappedDesktopWindowOfTheProgramCounts) {
    // No window exists yet.
    EXPECT_EQ(X11DesktopWindowOf("pcmanfm"), TDesktopWindow::Absent);
    Make("pcmanfm", false);  // a file manager's window
    Make("xfdesktop", true); // another program's desktop
    // A pcmanfm window that is not a desktop window, and another program's desktop window, both
    // leave pcmanfm Absent.
    EXPECT_EQ(X11DesktopWindowOf("pcmanfm"), TDesktopWindow::Absent);
    const Window hidden = Make("pcmanfm", true);
    // An unmapped desktop window also counts as Absent; it still exists for the rest of the test.
    XUnmapWindow(m_display, hidden);
    XSync(m_display, False);
    EXPECT_EQ(X11DesktopWindowOf("pcmanfm"), TDesktopWindow::Absent);
    // In the frame a window manager gives it.
    const Window frame = Make("frame", false);
    // The desktop window is found even though its parent is another window and not the root.
    Make("pcmanfm", true, frame);
    EXPECT_EQ(X11DesktopWindowOf("pcmanfm"), TDesktopWindow::Shown);
    // Names must match whole, so a pcmanfm window does not count for pcmanfm-qt.
    EXPECT_EQ(X11DesktopWindowOf("pcmanfm-qt"), TDesktopWindow::Absent);
    {
        ScopedEnv wayland("WAYLAND_DISPLAY", std::string("wayland-0"));
        // With WAYLAND_DISPLAY set, the answer is Unknown rather than Absent.
        EXPECT_EQ(X11DesktopWindowOf("pcmanfm-qt"), TDesktopWindow::Unknown);
    }
}

TEST_F(DesktopWindowOnX, TheFileManagersToolRunsOnlyWhenItsDesktopIsShown) {
    ScopedToolRunner runner;
    TempDir folder;
    // XDG_DATA_HOME points into the temp folder, where the fresh copy of the picture is expected
    // under muralto.
    ScopedEnv data("XDG_DATA_HOME", folder.Path().string());
    const std::string file = folder.File("wallpaper.bmp");
    const TBitmap picture = OneColour(kFirst);
    picture.SaveToFile(file);
    struct Case {
        const char *key;
        const char *program;
    };
    for (const Case &c : {Case{"lxde", "pcmanfm"}, Case{"lxqt", "pcmanfm-qt"}}) {
        // Cleared for each case, so the counts below cover only this desktop.
        runner->runs.clear();
        // Without its desktop: the root window shows the picture.
        ASSERT_TRUE(CreateDesktopWallpaper(c.key)->SetWallpaperPicture(file, picture)) << c.key;
        EXPECT_TRUE(runner->runs.empty()) << c.key;
        Rgb rgb{};
        // The pixel at (5, 5) of the root window must be the picture's colour.
        ASSERT_TRUE(m_x.RootPixel(5, 5, rgb.data()));
        EXPECT_EQ(rgb, kFirst) << c.key;
        // With it: the tool, given a fresh name of the picture.
        const Window desktop = Make(c.program, true);
        ASSERT_TRUE(CreateDesktopWallpaper(c.key)->SetWallpaperPicture(file, picture)) << c.key;
        ASSERT_EQ(runner->runs.size(), 1u) << c.key;
        // The fresh name is cut from the second argument, then the whole argument list is
        // compared, which checks both the program name and the option's form.
        const std::string fresh = runner->runs[0][1].substr(std::string("--set-wallpaper=").size());
        EXPECT_EQ(runner->runs[0], (std::vector<std::string>{c.program, "--set-wallpaper=" + fresh})) << c.key;
        EXPECT_EQ(std::filesystem::path(fresh).parent_path(), folder.Path() / "muralto") << c.key;
        // Destroyed so the next case starts without a desktop window.
        XDestroyWindow(m_display, desktop);
        XSync(m_display, False);
    }
}

TEST_F(DesktopWindowOnX, LxqtsDesktopSetToItsColourOnlyIsGivenAModeThatShowsThePicture) {
    ScopedToolRunner runner;
    TempDir folder;
    ScopedEnv data("XDG_DATA_HOME", folder.Path().string());
    // XDG_CONFIG_HOME also points into the folder, so the hand-over reads the
    // pcmanfm-qt/lxqt/settings.conf written there.
    ScopedEnv config("XDG_CONFIG_HOME", folder.Path().string());
    const std::string file = folder.File("wallpaper.bmp");
    OneColour(kFirst).SaveToFile(file);
    // One pcmanfm-qt desktop window serves every case, so each one takes the tool path.
    Make("pcmanfm-qt", true);
    std::filesystem::create_directories(folder.Path() / "pcmanfm-qt/lxqt");
    struct Case {
        const char *settings;
        bool modeSet;
    };
    // Mode none with CRLF line ends and mode color both get a mode set, while fit is left alone. A
    // WallpaperMode under [Behavior] is ignored, because only the [Desktop] section counts.
    for (const Case &c : {Case{"[Desktop]\r\nWallpaperMode=none\r\n", true},
                          Case{"[Desktop]\nWallpaper=/a.png\nWallpaperMode=color\n", true},
                          Case{"[Desktop]\nWallpaperMode=fit\n", false},
                          Case{"[Behavior]\nWallpaperMode=none\n[Desktop]\nBgColor=#000000\n", false}}) {
        runner->runs.clear();
        WriteFileBytes((folder.Path() / "pcmanfm-qt/lxqt/settings.conf").string(), c.settings);
        ASSERT_TRUE(CreateDesktopWallpaper("lxqt")->SetWallpaper(file)) << c.settings;
        // Two runs when the mode is changed, one otherwise.
        ASSERT_EQ(runner->runs.size(), c.modeSet ? 2u : 1u) << c.settings;
        if (c.modeSet) {
            // The mode is set before the picture.
            EXPECT_EQ(runner->runs[0], (std::vector<std::string>{"pcmanfm-qt", "--wallpaper-mode=stretch"}));
        }
        // In every case the last run sets the picture.
        EXPECT_EQ(runner->runs.back()[1].rfind("--set-wallpaper=", 0), 0u) << c.settings;
    }
}

} // namespace
