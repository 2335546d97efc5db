#include "tests/support/FakeToolRunner.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

#include "platform/desktop/DesktopWallpaper.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

struct Session {
    const char *name;
    TEnvironment env;
    const char *backend;
};

class BackendChoice : public ::testing::TestWithParam<Session> {};

TEST_P(BackendChoice, FollowsTheSession) { EXPECT_EQ(ChooseDesktopBackend(GetParam().env), GetParam().backend); }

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
    void SetUp() override {
        m_picture = m_dir.File("wallpaper.bmp");
        m_dir.Write("wallpaper.bmp", "first picture");
        UseCache(m_cache.Path().string());
    }
    void UseCache(const std::string &folder) {
        m_cacheEnv.reset();
        m_cacheEnv.emplace("XDG_CACHE_HOME", folder);
    }

    TempDir m_dir;
    TempDir m_cache;
    std::optional<ScopedEnv> m_cacheEnv;
    ScopedToolRunner m_runner;
    std::string m_picture;
};

using Args = std::vector<std::string>;

TEST_F(DesktopBackends, GnomeSetsTheLightAndTheDarkPicture) {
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
    EXPECT_EQ(light[4].rfind("file://" + m_cache.Path().string() + "/muralto/wallpaper-", 0), 0u) << light[4];
    EXPECT_EQ(m_runner->runs[1],
              (Args{"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", light[4]}));
    EXPECT_EQ(m_runner->runs[2], (Args{"gsettings", "get", "org.gnome.desktop.background", "picture-options"}));
    for (int timeout : m_runner->timeouts)
        EXPECT_EQ(timeout, kDesktopToolTimeoutMs);
}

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

TEST_F(DesktopBackends, EveryChangeHandsOverAFreshNameHoldingThatPicture) {
    auto backend = CreateDesktopWallpaper("mate");
    backend->SetWallpaper(m_picture);
    const std::string first = m_runner->runs.back().back();
    // The program replaces its file by renaming a new one over it.
    m_dir.Write("next.bmp", "second picture");
    fs::rename(m_dir.File("next.bmp"), m_picture);
    backend->SetWallpaper(m_picture);
    const std::string second = m_runner->runs.back().back();

    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(second).parent_path(), m_cache.Path() / "muralto");
    EXPECT_EQ(ReadFileBytes(second), "second picture");
    EXPECT_FALSE(fs::exists(first)); // earlier names are cleaned up
    EXPECT_EQ(ReadFileBytes(m_picture), "second picture");
    EXPECT_EQ(m_runner->runs.back(), (Args{"gsettings", "set", "org.mate.background", "picture-filename", second}));
}

TEST_F(DesktopBackends, FileUriEscapesWhatAUriCannotHold) {
    UseCache(m_cache.File("a b#c"));
    CreateDesktopWallpaper("cinnamon")->SetWallpaper(m_picture);
    ASSERT_EQ(m_runner->runs.size(), 1u);
    const std::string uri = m_runner->runs[0][4];
    EXPECT_EQ(uri.rfind("file://" + m_cache.Path().string() + "/a%20b%23c/muralto/wallpaper-", 0), 0u) << uri;
    EXPECT_EQ(Args(m_runner->runs[0].begin(), m_runner->runs[0].begin() + 4),
              (Args{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri"}));
}

TEST_F(DesktopBackends, XfceSetsEveryMonitorAndWorkspace) {
    m_runner->scripts["xfconf-query"] = [](const Args &args) {
        TToolResult r{true, false, 0, {}};
        if (args.back() == "-l")
            r.output = "/backdrop/screen0/monitor0/workspace0/last-image\n"
                       "/backdrop/screen0/monitor0/workspace0/image-style\n"
                       "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
                       "/desktop-icons/style\n";
        return r;
    };
    ASSERT_TRUE(CreateDesktopWallpaper("xfce")->SetWallpaper(m_picture));
    ASSERT_EQ(m_runner->runs.size(), 3u);
    EXPECT_EQ(m_runner->runs[0], (Args{"xfconf-query", "-c", "xfce4-desktop", "-l"}));
    const std::string file = m_runner->runs[1].back();
    EXPECT_EQ(m_runner->runs[1], (Args{"xfconf-query", "-c", "xfce4-desktop", "-p",
                                       "/backdrop/screen0/monitor0/workspace0/last-image", "-s", file}));
    EXPECT_EQ(m_runner->runs[2], (Args{"xfconf-query", "-c", "xfce4-desktop", "-p",
                                       "/backdrop/screen0/monitorHDMI-1/workspace1/last-image", "-s", file}));
}

TEST_F(DesktopBackends, XfceWithoutPicturesCreatesTheFirstOne) {
    CreateDesktopWallpaper("xfce")->SetWallpaper(m_picture);
    ASSERT_EQ(m_runner->runs.size(), 2u);
    const std::string file = m_runner->runs[1].back();
    EXPECT_EQ(m_runner->runs[1],
              (Args{"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/screen0/monitor0/workspace0/last-image",
                    "-n", "-t", "string", "-s", file}));
}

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
        {"lxqt",
         [](const std::string &f) {
             return Args{"pcmanfm-qt", "--set-wallpaper=" + f};
         }},
        {"lxde",
         [](const std::string &f) {
             return Args{"pcmanfm", "--set-wallpaper=" + f};
         }},
        {"sway", [](const std::string &f) { return Args{"swaymsg", "output", "*", "bg", "\"" + f + "\"", "fill"}; }},
    };
    for (const Want &want : wants) {
        m_runner->runs.clear();
        ASSERT_TRUE(CreateDesktopWallpaper(want.key)->SetWallpaper(m_picture)) << want.key;
        ASSERT_EQ(m_runner->runs.size(), 1u) << want.key;
        const Args &run = m_runner->runs[0];
        // The fresh name of the picture, wherever the tool takes it.
        const std::string cached = (m_cache.Path() / "muralto").string();
        std::string file;
        for (const std::string &arg : run) {
            if (const std::size_t at = arg.find(cached); at != std::string::npos)
                file = arg.substr(at, arg.find(".bmp") + 4 - at);
        }
        ASSERT_FALSE(file.empty()) << want.key;
        EXPECT_EQ(run, want.args(file)) << want.key;
    }
}

TEST_F(DesktopBackends, SwayQuotesThePathForItsCommandParser) {
    UseCache(m_cache.File("say \"hi\"; exit"));
    CreateDesktopWallpaper("sway")->SetWallpaper(m_picture);
    ASSERT_EQ(m_runner->runs.size(), 1u);
    const std::string arg = m_runner->runs[0][4];
    EXPECT_EQ(arg.rfind("\"" + m_cache.Path().string() + "/say \\\"hi\\\"; exit/muralto/wallpaper-", 0), 0u) << arg;
}

TEST_F(DesktopBackends, FailingToolIsReportedAsFailure) {
    m_runner->scripts["plasma-apply-wallpaperimage"] = [](const Args &) { return TToolResult{true, true, -1, {}}; };
    EXPECT_FALSE(CreateDesktopWallpaper("kde")->SetWallpaper(m_picture));
}

TEST_F(DesktopBackends, ToolsGetTheFileAlsoWhenThePictureIsInMemory) {
    ASSERT_TRUE(CreateDesktopWallpaper("kde")->SetWallpaperPicture(m_picture, SolidBlocks(4, 4, 1, 1)));
    ASSERT_EQ(m_runner->runs.size(), 1u);
    EXPECT_EQ(m_runner->runs[0][0], "plasma-apply-wallpaperimage");
}

TEST_F(DesktopBackends, ForcedNoneRunsNothing) {
    ScopedEnv forced("MURALTO_DESKTOP", std::string("none"));
    EXPECT_FALSE(SetDesktopWallpaper(m_picture));
    EXPECT_TRUE(m_runner->runs.empty());
}

TEST_F(DesktopBackends, SessionChoosesTheBackendOfTheHandOver) {
    ScopedEnv forced("MURALTO_DESKTOP", std::nullopt);
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", std::string("KDE"));
    EXPECT_TRUE(SetDesktopWallpaper(m_picture));
    ASSERT_EQ(m_runner->runs.size(), 1u);
    EXPECT_EQ(m_runner->runs[0][0], "plasma-apply-wallpaperimage");
}

} // namespace
