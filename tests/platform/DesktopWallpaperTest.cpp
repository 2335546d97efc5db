/*
 * Checks which desktop backend the environment selects, and which tool commands each backend runs
 * to hand over a picture. A fake tool runner records each command and its timeout, and answers
 * from per-tool scripts. The table suite feeds ChooseDesktopBackend one environment per row. In
 * the fixture, a picture is written to one temporary folder and XDG_DATA_HOME points at another.
 * Each backend must then pass its tool a fresh "wallpaper-" file under the data folder's "muralto"
 * subfolder. The tests also check errors, environment overrides and event handling while a tool
 * runs.
 */
#include "tests/support/FakeToolRunner.h"
#include "tests/support/Pictures.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/TempDir.h"

#include "platform/Exceptions.h"
#include "platform/desktop/DesktopWallpaper.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace platform;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// One row of the backend table: name becomes the test instance's name, env is the environment
// given to ChooseDesktopBackend, and backend is the key it must return.
struct Session {
    const char *name;
    TEnvironment env;
    const char *backend;
};

class BackendChoice : public ::testing::TestWithParam<Session> {};

TEST_P(BackendChoice, FollowsTheSession) { EXPECT_EQ(ChooseDesktopBackend(GetParam().env), GetParam().backend); }

// XDG_CURRENT_DESKTOP is a colon list, and its first known entry decides: "Foo:XFCE" gives xfce.
// Without it, DESKTOP_SESSION, SWAYSOCK or DISPLAY decide, but WAYLAND_DISPLAY with no known
// desktop gives none even beside DISPLAY. MURALTO_DESKTOP overrides the rest, and its letter case
// is ignored ("X11" gives x11).
INSTANTIATE_TEST_SUITE_P(
    Desktop, BackendChoice,
    ::testing::Values(
        Session{"Gnome", {{"XDG_CURRENT_DESKTOP", "GNOME"}}, "gnome"},
        Session{"UbuntuGnome", {{"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}}, "gnome"},
        Session{"Budgie", {{"XDG_CURRENT_DESKTOP", "Budgie:GNOME"}}, "gnome"},
        Session{"Cinnamon", {{"XDG_CURRENT_DESKTOP", "X-Cinnamon"}}, "cinnamon"},
        Session{"Mate", {{"XDG_CURRENT_DESKTOP", "MATE"}}, "mate"},
        Session{"Kde", {{"XDG_CURRENT_DESKTOP", "KDE"}}, "kde"},
        Session{"Xfce", {{"XDG_CURRENT_DESKTOP", "XFCE"}}, "xfce"},
        Session{"Lxqt", {{"XDG_CURRENT_DESKTOP", "LXQt"}}, "lxqt"},
        Session{"Lxde", {{"XDG_CURRENT_DESKTOP", "LXDE"}}, "lxde"},
        Session{"Sway", {{"XDG_CURRENT_DESKTOP", "sway"}}, "sway"},
        Session{"UnknownThenKnown", {{"XDG_CURRENT_DESKTOP", "Foo:XFCE"}}, "xfce"},
        Session{"SessionName", {{"DESKTOP_SESSION", "mate"}}, "mate"},
        Session{"SwaySocket", {{"SWAYSOCK", "/run/user/1000/sway.sock"}, {"WAYLAND_DISPLAY", "wayland-1"}}, "sway"},
        Session{"BareX", {{"DISPLAY", ":0"}}, "x11"},
        Session{"UnknownWayland", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "none"},
        Session{"Nothing", {}, "none"},
        Session{"Forced", {{"MURALTO_DESKTOP", "X11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}}, "x11"},
        Session{"ForcedNone", {{"MURALTO_DESKTOP", "none"}, {"DISPLAY", ":0"}}, "none"}),
    [](const auto &info) { return std::string(info.param.name); });

class DesktopBackends : public ::testing::Test {
protected:
    // The picture holds "first picture", which later tests read back from the handed-over file to
    // prove its bytes were carried over.
    void SetUp() override {
        m_picture = m_dir.File("wallpaper.bmp");
        m_dir.Write("wallpaper.bmp", "first picture");
        UseDataFolder(m_data.Path().string());
    }
    // Drops the earlier override before setting the new one, so a test can move the data folder
    // after SetUp.
    void UseDataFolder(const std::string &folder) {
        m_dataEnv.reset();
        m_dataEnv.emplace("XDG_DATA_HOME", folder);
    }

    TempDir m_dir;
    TempDir m_data;
    std::optional<ScopedEnv> m_dataEnv;
    // Records every command in runs and every timeout in timeouts. Tests that set no script for a
    // tool rely on the runner's default answer.
    ScopedToolRunner m_runner;
    std::string m_picture;
};

using Args = std::vector<std::string>;

// GNOME needs three commands: the same URI goes to picture-uri and picture-uri-dark, then
// picture-options is read. Because the style is already 'zoom', no fourth command sets it.
TEST_F(DesktopBackends, GnomeSetsTheLightAndTheDarkPicture) {
    // Only the "get" call receives output; every "set" call answers with empty output.
    m_runner->scripts["gsettings"] = [](const Args &args) {
        TToolResult r{true, false, 0, {}};
        if (args[1] == "get")
            r.output = "'zoom'\n";
        return r;
    };
    ASSERT_TRUE(CreateDesktopWallpaper("gnome")->SetWallpaper(m_picture));
    ASSERT_EQ(m_runner->runs.size(), 3u);
    const Args &light = m_runner->runs[0];
    ASSERT_EQ(light.size(), 5u);
    EXPECT_EQ(Args(light.begin(), light.begin() + 4),
              (Args{"gsettings", "set", "org.gnome.desktop.background", "picture-uri"}));
    EXPECT_EQ(light[4].rfind("file://" + m_data.Path().string() + "/muralto/wallpaper-", 0), 0u) << light[4];
    EXPECT_EQ(m_runner->runs[1],
              (Args{"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", light[4]}));
    EXPECT_EQ(m_runner->runs[2], (Args{"gsettings", "get", "org.gnome.desktop.background", "picture-options"}));
    for (int timeout : m_runner->timeouts)
        EXPECT_EQ(timeout, kDesktopToolTimeoutMs);
}

// With the style 'none' the picture would not show, so a fourth command sets picture-options to
// zoom.
TEST_F(DesktopBackends, GnomeWithoutAPictureStyleGetsOne) {
    m_runner->scripts["gsettings"] = [](const Args &args) {
        TToolResult r{true, false, 0, {}};
        if (args[1] == "get")
            r.output = "'none'\n";
        return r;
    };
    CreateDesktopWallpaper("gnome")->SetWallpaper(m_picture);
    ASSERT_EQ(m_runner->runs.size(), 4u);
    EXPECT_EQ(m_runner->runs[3], (Args{"gsettings", "set", "org.gnome.desktop.background", "picture-options", "zoom"}));
}

// Cinnamon reads the style as its second command, right after picture-uri; it sets no dark URI.
// Only 'none' makes it set zoom, and 'spanned' is kept. Runs are cleared and the script is
// replaced on each pass.
TEST_F(DesktopBackends, CinnamonWithoutAPictureStyleGetsOne) {
    for (const char *style : {"'none'", "'spanned'"}) {
        m_runner->runs.clear();
        m_runner->scripts["gsettings"] = [style](const Args &args) {
            TToolResult r{true, false, 0, {}};
            if (args[1] == "get")
                r.output = std::string(style) + "\n";
            return r;
        };
        ASSERT_TRUE(CreateDesktopWallpaper("cinnamon")->SetWallpaper(m_picture));
        const Args set = {"gsettings", "set", "org.cinnamon.desktop.background", "picture-options", "zoom"};
        const bool changed = std::find(m_runner->runs.begin(), m_runner->runs.end(), set) != m_runner->runs.end();
        EXPECT_EQ(changed, std::string(style) == "'none'") << style;
        EXPECT_EQ(m_runner->runs[1], (Args{"gsettings", "get", "org.cinnamon.desktop.background", "picture-options"}));
    }
}

// Renaming a new file over the picture keeps its path but changes its contents. The second
// hand-over must use a different name in muralto that holds the new bytes. The first name must be
// deleted, and the source file must be left in place.
TEST_F(DesktopBackends, EveryChangeHandsOverAFreshNameHoldingThatPicture) {
    auto backend = CreateDesktopWallpaper("mate");
    backend->SetWallpaper(m_picture);
    // For MATE the handed-over path is the last argument of the last command.
    const std::string first = m_runner->runs.back().back();
    // The program replaces its file by renaming a new one over it.
    m_dir.Write("next.bmp", "second picture");
    fs::rename(m_dir.File("next.bmp"), m_picture);
    backend->SetWallpaper(m_picture);
    const std::string second = m_runner->runs.back().back();

    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(second).parent_path(), m_data.Path() / "muralto");
    EXPECT_EQ(ReadFileBytes(second), "second picture");
    EXPECT_FALSE(fs::exists(first)); // earlier names are cleaned up
    EXPECT_EQ(ReadFileBytes(m_picture), "second picture");
    EXPECT_EQ(m_runner->runs.back(), (Args{"gsettings", "set", "org.mate.background", "picture-filename", second}));
}

// The data folder's space and '#' must appear as %20 and %23 in the URI; the rest of the path
// stays as is.
TEST_F(DesktopBackends, FileUriEscapesWhatAUriCannotHold) {
    UseDataFolder(m_data.File("a b#c"));
    CreateDesktopWallpaper("cinnamon")->SetWallpaper(m_picture);
    ASSERT_EQ(m_runner->runs.size(), 2u);
    const std::string uri = m_runner->runs[0][4];
    EXPECT_EQ(uri.rfind("file://" + m_data.Path().string() + "/a%20b%23c/muralto/wallpaper-", 0), 0u) << uri;
    EXPECT_EQ(Args(m_runner->runs[0].begin(), m_runner->runs[0].begin() + 4),
              (Args{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri"}));
}

// One listing (-l -v) is read, and then last-image is set for each backdrop prefix that has a
// last-image row. That includes the row with an empty value, and its value may contain spaces.
// color-style, image-style 3 and /desktop-icons rows get no command.
TEST_F(DesktopBackends, XfceSetsEveryMonitorAndWorkspace) {
    m_runner->scripts["xfconf-query"] = [](const Args &args) {
        TToolResult r{true, false, 0, {}};
        if (args.back() == "-v")
            r.output = "/backdrop/screen0/monitor0/workspace0/color-style      0\n"
                       "/backdrop/screen0/monitor0/workspace0/image-style      3\n"
                       "/backdrop/screen0/monitor0/workspace0/last-image       /usr/share/a b.png\n"
                       "/backdrop/screen0/monitorHDMI-1/workspace1/last-image  \n"
                       "/desktop-icons/style                                   2\n";
        return r;
    };
    ASSERT_TRUE(CreateDesktopWallpaper("xfce")->SetWallpaper(m_picture));
    ASSERT_EQ(m_runner->runs.size(), 3u);
    EXPECT_EQ(m_runner->runs[0], (Args{"xfconf-query", "-c", "xfce4-desktop", "-l", "-v"}));
    const std::string file = m_runner->runs[1].back();
    EXPECT_EQ(file.rfind(m_data.Path().string() + "/muralto/wallpaper-", 0), 0u) << file;
    // The style the user chose stays.
    EXPECT_EQ(m_runner->runs[1], (Args{"xfconf-query", "-c", "xfce4-desktop", "-p",
                                       "/backdrop/screen0/monitor0/workspace0/last-image", "-s", file}));
    EXPECT_EQ(m_runner->runs[2], (Args{"xfconf-query", "-c", "xfce4-desktop", "-p",
                                       "/backdrop/screen0/monitorHDMI-1/workspace1/last-image", "-s", file}));
}

// Workspace0's image-style 0 is set to 5 before its last-image. Workspace1's style 10 gets no
// command, which is why exactly four commands run.
TEST_F(DesktopBackends, XfceBackdropOfStyleNoneGetsAStyleThatShowsThePicture) {
    m_runner->scripts["xfconf-query"] = [](const Args &args) {
        TToolResult r{true, false, 0, {}};
        if (args.back() == "-v")
            r.output = "/backdrop/screen0/monitorVirtual-1/workspace0/image-style  0\n"
                       "/backdrop/screen0/monitorVirtual-1/workspace0/last-image   /old.png\n"
                       "/backdrop/screen0/monitorVirtual-1/workspace1/image-style  10\n"
                       "/backdrop/screen0/monitorVirtual-1/workspace1/last-image   /old.png\n";
        return r;
    };
    ASSERT_TRUE(CreateDesktopWallpaper("xfce")->SetWallpaper(m_picture));
    ASSERT_EQ(m_runner->runs.size(), 4u);
    const std::string prefix = "/backdrop/screen0/monitorVirtual-1/workspace0/";
    EXPECT_EQ(m_runner->runs[1],
              (Args{"xfconf-query", "-c", "xfce4-desktop", "-p", prefix + "image-style", "-s", "5"}));
    EXPECT_EQ(m_runner->runs[2][4], prefix + "last-image");
    // A style number that merely begins like "None" is left alone.
    EXPECT_EQ(m_runner->runs[3][4], "/backdrop/screen0/monitorVirtual-1/workspace1/last-image");
}

// With an empty listing, the first backdrop key is created with -n and typed as a string.
TEST_F(DesktopBackends, XfceWithoutPicturesCreatesTheFirstOne) {
    CreateDesktopWallpaper("xfce")->SetWallpaper(m_picture);
    ASSERT_EQ(m_runner->runs.size(), 2u);
    const std::string file = m_runner->runs[1].back();
    EXPECT_EQ(m_runner->runs[1],
              (Args{"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/last-image",
                    "-n", "-t", "string", "-s", file}));
}

// KDE and Sway each run one command. The handed-over path is cut out of the argument from the
// muralto folder to the end of ".bmp". For Sway's "\"/d/muralto/wallpaper-x.bmp\"", the cut starts
// at index 1 and drops both quotes. The test relies on the fresh name keeping the .bmp extension.
TEST_F(DesktopBackends, OtherDesktopsGetTheirTool) {
    struct Want {
        const char *key;
        std::function<Args(const std::string &)> args;
    };
    const std::vector<Want> wants = {
        {"kde",
         [](const std::string &f) {
             return Args{"plasma-apply-wallpaperimage", f};
         }},
        {"sway", [](const std::string &f) { return Args{"swaymsg", "output", "*", "bg", "\"" + f + "\"", "fill"}; }},
    };
    for (const Want &want : wants) {
        m_runner->runs.clear();
        ASSERT_TRUE(CreateDesktopWallpaper(want.key)->SetWallpaper(m_picture)) << want.key;
        ASSERT_EQ(m_runner->runs.size(), 1u) << want.key;
        const Args &run = m_runner->runs[0];
        // The fresh name of the picture, wherever the tool takes it.
        const std::string cached = (m_data.Path() / "muralto").string();
        std::string file;
        for (const std::string &arg : run) {
            if (const std::size_t at = arg.find(cached); at != std::string::npos)
                file = arg.substr(at, arg.find(".bmp") + 4 - at);
        }
        ASSERT_FALSE(file.empty()) << want.key;
        EXPECT_EQ(run, want.args(file)) << want.key;
    }
}

// Quotes and a semicolon in the folder must reach swaymsg inside quotes, with inner quotes escaped
// by backslashes, so its parser reads one path.
TEST_F(DesktopBackends, SwayQuotesThePathForItsCommandParser) {
    UseDataFolder(m_data.File("say \"hi\"; exit"));
    CreateDesktopWallpaper("sway")->SetWallpaper(m_picture);
    ASSERT_EQ(m_runner->runs.size(), 1u);
    const std::string arg = m_runner->runs[0][4];
    EXPECT_EQ(arg.rfind("\"" + m_data.Path().string() + "/say \\\"hi\\\"; exit/muralto/wallpaper-", 0), 0u) << arg;
}

// Any scripted result other than the success answer (here the second flag is set and the code is
// -1) must make SetWallpaper return false.
TEST_F(DesktopBackends, FailingToolIsReportedAsFailure) {
    m_runner->scripts["plasma-apply-wallpaperimage"] = [](const Args &) { return TToolResult{true, true, -1, {}}; };
    EXPECT_FALSE(CreateDesktopWallpaper("kde")->SetWallpaper(m_picture));
}

// A picture passed in memory still leads to exactly one tool command.
TEST_F(DesktopBackends, ToolsGetTheFileAlsoWhenThePictureIsInMemory) {
    ASSERT_TRUE(CreateDesktopWallpaper("kde")->SetWallpaperPicture(m_picture, SolidBlocks(4, 4, 1, 1)));
    ASSERT_EQ(m_runner->runs.size(), 1u);
    EXPECT_EQ(m_runner->runs[0][0], "plasma-apply-wallpaperimage");
}

// A forced "none" backend returns false without running any tool.
TEST_F(DesktopBackends, ForcedNoneRunsNothing) {
    ScopedEnv forced("MURALTO_DESKTOP", std::string("none"));
    EXPECT_FALSE(SetDesktopWallpaper(m_picture));
    EXPECT_TRUE(m_runner->runs.empty());
}

// MURALTO_DESKTOP is removed so the session variables decide, here choosing KDE's tool.
TEST_F(DesktopBackends, SessionChoosesTheBackendOfTheHandOver) {
    ScopedEnv forced("MURALTO_DESKTOP", std::nullopt);
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::string("KDE"));
    EXPECT_TRUE(SetDesktopWallpaper(m_picture));
    ASSERT_EQ(m_runner->runs.size(), 1u);
    EXPECT_EQ(m_runner->runs[0][0], "plasma-apply-wallpaperimage");
}

// Without XDG_DATA_HOME the file goes under HOME/.local/share/muralto. Deleting the XDG_CACHE_HOME
// folder must leave it readable.
TEST_F(DesktopBackends, ThePictureIsKeptWithTheUsersDataNotInTheCache) {
    // Without XDG_DATA_HOME: the data folder in the home folder.
    TempDir home;
    // The fixture's override is ended first, so this test's unset is the last change to
    // XDG_DATA_HOME.
    m_dataEnv.reset();
    ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
    ScopedEnv homeEnv("HOME", home.Path().string());
    TempDir cache;
    ScopedEnv cacheEnv("XDG_CACHE_HOME", cache.Path().string());
    ASSERT_TRUE(CreateDesktopWallpaper("mate")->SetWallpaper(m_picture));
    const std::string handed = m_runner->runs.back().back();
    EXPECT_EQ(fs::path(handed).parent_path(), home.Path() / ".local" / "share" / "muralto");
    // A cache cleaner does not take the desktop's picture away.
    fs::remove_all(cache.Path());
    EXPECT_EQ(ReadFileBytes(handed), "first picture");
}

// After one good hand-over, the muralto folder is made read-only. Every backend must then throw
// EFCreateError naming the new file's path and giving EACCES or EPERM text. No tool may run, and
// the earlier file must survive.
TEST_F(DesktopBackends, AFolderThatCannotBeWrittenIsToldAndTheDesktopIsLeftAlone) {
    auto backend = CreateDesktopWallpaper("mate");
    ASSERT_TRUE(backend->SetWallpaper(m_picture));
    const std::string before = m_runner->runs.back().back();
    m_runner->runs.clear();
    const fs::path folder = m_data.Path() / "muralto";
    ScopedReadOnlyFile readOnly(folder.string());
    // If the folder could not be made read-only, the loop would test nothing.
    ASSERT_TRUE(readOnly.Done());
    for (const std::string key : {"mate", "gnome", "xfce", "kde", "sway"}) {
        try {
            // Set inside try so the override ends even when the call throws.
            ScopedEnv forced("MURALTO_DESKTOP", key);
            SetDesktopWallpaper(m_picture);
            ADD_FAILURE() << key << ": nothing was told";
        } catch (const EFCreateError &e) {
            const std::string text = e.what();
            EXPECT_EQ(text.rfind("Cannot create file \"" + folder.string() + "/wallpaper-", 0), 0u) << text;
            // Why: a folder without write permission, or one made immutable
            // for root.
            EXPECT_TRUE(text.find(std::strerror(EACCES)) != std::string::npos ||
                        text.find(std::strerror(EPERM)) != std::string::npos)
                << text;
        }
    }
    EXPECT_TRUE(m_runner->runs.empty()) << "a tool was given a picture";
    // The picture the desktop shows is still there.
    EXPECT_EQ(ReadFileBytes(before), "first picture");
}

// With neither XDG_DATA_HOME nor HOME, no data folder exists, so EFCreateError is thrown before
// any tool runs.
TEST_F(DesktopBackends, WithoutAFolderForTheUsersDataNothingIsHandedOver) {
    m_dataEnv.reset();
    ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
    ScopedEnv homeEnv("HOME", std::nullopt);
    EXPECT_THROW(CreateDesktopWallpaper("gnome")->SetWallpaper(m_picture), EFCreateError);
    EXPECT_TRUE(m_runner->runs.empty());
}

// The timer lambda runs only if this thread handles events while the tool script waits elsewhere;
// handled is atomic because both threads touch it. If the event is never handled, the script
// returns code 1 after a minute.
TEST_F(DesktopBackends, WindowsHandleTheirEventsWhileAToolRuns) {
    // The tool ends only once the application's thread has handled an event
    // posted before the hand-over began (or gives up after a minute).
    std::atomic<bool> handled{false};
    QObject context;
    QTimer::singleShot(0, &context, [&] { handled = true; });
    m_runner->scripts["plasma-apply-wallpaperimage"] = [&](const Args &) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!handled && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return TToolResult{true, false, handled ? 0 : 1, {}};
    };
    EXPECT_TRUE(CreateDesktopWallpaper("kde")->SetWallpaper(m_picture));
    EXPECT_TRUE(handled);
}

} // namespace
