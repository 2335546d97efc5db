#include "platform/desktop/DesktopWallpaper.h"

#include "platform/TextCase.h"
#include "platform/net/WebAddress.h"

#include "platform/desktop/ToolRunner.h"
#include "platform/desktop/X11Wallpaper.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string Get(const TEnvironment &env, const std::string &name) {
    const auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

// The backend of one desktop name as XDG_CURRENT_DESKTOP or DESKTOP_SESSION spell it.
std::string BackendOfName(const std::string &name) {
    const std::string n = LowerCase(name);
    if (n == "x-cinnamon" || n == "cinnamon")
        return "cinnamon";
    if (n == "mate")
        return "mate";
    if (n == "kde" || n == "plasma" || n == "plasmawayland")
        return "kde";
    if (n == "xfce" || n == "xfce4" || n == "xubuntu")
        return "xfce";
    if (n == "lxqt")
        return "lxqt";
    if (n == "lxde")
        return "lxde";
    if (n == "sway")
        return "sway";
    if (n == "gnome" || n == "gnome-classic" || n == "gnome-flashback" || n == "ubuntu" || n == "unity" ||
        n == "budgie" || n == "budgie-desktop" || n == "pantheon" || n == "pop")
        return "gnome";
    return {};
}

// Each entry of a colon-separated list, the first known one wins.
std::string BackendOfList(const std::string &list) {
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ':')) {
        const std::string key = BackendOfName(item);
        if (!key.empty())
            return key;
    }
    return {};
}

std::string FileUri(const std::string &path) { return "file://" + PercentEncode(path, "/-_.~"); }

// A fresh name for the picture in the user's cache folder, linked to (or
// copied from) the file, with the earlier ones removed. Empty on failure.
std::string FreshCopy(const std::string &bitmapFile) {
    const char *cache = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    fs::path folder;
    if (cache && *cache == '/')
        folder = cache;
    else if (home && *home)
        folder = fs::path(home) / ".cache";
    else
        return {};
    folder /= "muralto";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return {};
    const auto stamp =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const fs::path fresh = folder / ("wallpaper-" + std::to_string(stamp) + ".bmp");
    fs::create_hard_link(bitmapFile, fresh, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(bitmapFile, fresh, fs::copy_options::overwrite_existing, ec);
        if (ec)
            return {};
    }
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path &entry = it->path();
        if (entry != fresh && entry.filename().string().rfind("wallpaper-", 0) == 0 && entry.extension() == ".bmp") {
            std::error_code ignored;
            fs::remove(entry, ignored);
        }
    }
    return fresh.string();
}

TToolResult RunTool(const std::vector<std::string> &args) { return ToolRunner().Run(args, kDesktopToolTimeoutMs); }

// Tool-driven backends: each gets a fresh name of the picture.
class ToolBackend : public IDesktopWallpaper {
public:
    bool SetWallpaper(const std::string &bitmapFile) override {
        const std::string fresh = FreshCopy(bitmapFile);
        return Apply(fresh.empty() ? bitmapFile : fresh);
    }

protected:
    virtual bool Apply(const std::string &file) = 0;
};

// GNOME and its relatives: the light and the dark picture, and a picture
// style that shows something.
class GnomeBackend : public ToolBackend {
public:
    std::string Key() const override { return "gnome"; }

protected:
    bool Apply(const std::string &file) override {
        const std::string schema = "org.gnome.desktop.background";
        const std::string uri = FileUri(file);
        const bool light = RunTool({"gsettings", "set", schema, "picture-uri", uri}).Succeeded();
        // Older versions have no dark key; that is no failure.
        RunTool({"gsettings", "set", schema, "picture-uri-dark", uri});
        const TToolResult options = RunTool({"gsettings", "get", schema, "picture-options"});
        if (options.Succeeded() && options.output.find("'none'") != std::string::npos)
            RunTool({"gsettings", "set", schema, "picture-options", "zoom"});
        return light;
    }
};

class CinnamonBackend : public ToolBackend {
public:
    std::string Key() const override { return "cinnamon"; }

protected:
    bool Apply(const std::string &file) override {
        return RunTool({"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", FileUri(file)})
            .Succeeded();
    }
};

class MateBackend : public ToolBackend {
public:
    std::string Key() const override { return "mate"; }

protected:
    bool Apply(const std::string &file) override {
        return RunTool({"gsettings", "set", "org.mate.background", "picture-filename", file}).Succeeded();
    }
};

class KdeBackend : public ToolBackend {
public:
    std::string Key() const override { return "kde"; }

protected:
    bool Apply(const std::string &file) override { return RunTool({"plasma-apply-wallpaperimage", file}).Succeeded(); }
};

// XFCE keeps one picture per monitor and workspace: every one is set.
class XfceBackend : public ToolBackend {
public:
    std::string Key() const override { return "xfce"; }

protected:
    bool Apply(const std::string &file) override {
        const std::string channel = "xfce4-desktop";
        const TToolResult list = RunTool({"xfconf-query", "-c", channel, "-l"});
        std::vector<std::string> properties;
        if (list.Succeeded()) {
            std::stringstream in(list.output);
            std::string line;
            const std::string suffix = "/last-image";
            while (std::getline(in, line)) {
                if (line.rfind("/backdrop/", 0) == 0 && line.size() > suffix.size() &&
                    line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
                    properties.push_back(line);
            }
        }
        if (properties.empty())
            return RunTool({"xfconf-query", "-c", channel, "-p", "/backdrop/screen0/monitor0/workspace0/last-image",
                            "-n", "-t", "string", "-s", file})
                .Succeeded();
        bool all = true;
        for (const std::string &property : properties)
            all = RunTool({"xfconf-query", "-c", channel, "-p", property, "-s", file}).Succeeded() && all;
        return all;
    }
};

class PcmanfmBackend : public ToolBackend {
public:
    PcmanfmBackend(std::string key, std::string program) : m_key(std::move(key)), m_program(std::move(program)) {}
    std::string Key() const override { return m_key; }

protected:
    bool Apply(const std::string &file) override { return RunTool({m_program, "--set-wallpaper=" + file}).Succeeded(); }

private:
    std::string m_key;
    std::string m_program;
};

// sway parses the words of its command again, so the path goes in quotes.
class SwayBackend : public ToolBackend {
public:
    std::string Key() const override { return "sway"; }

protected:
    bool Apply(const std::string &file) override {
        std::string quoted = "\"";
        for (char c : file) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        return RunTool({"swaymsg", "output", "*", "bg", quoted, "fill"}).Succeeded();
    }
};

class X11Backend : public IDesktopWallpaper {
public:
    std::string Key() const override { return "x11"; }
    bool SetWallpaper(const std::string &bitmapFile) override { return SetX11RootPicture(bitmapFile); }
    bool SetWallpaperPicture(const std::string &, const TBitmap &picture) override {
        return SetX11RootPicture(picture);
    }
    std::unique_ptr<IWallpaperHandOver> HandOver(const std::string &, const TBitmap &picture) override;
};

class NoBackend : public IDesktopWallpaper {
public:
    std::string Key() const override { return "none"; }
    bool SetWallpaper(const std::string &) override { return false; }
};

} // namespace

TEnvironment DesktopEnvironment() {
    TEnvironment env;
    for (const char *name :
         {"MURALTO_DESKTOP", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "SWAYSOCK", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char *value = std::getenv(name))
            env[name] = value;
    }
    return env;
}

std::string ChooseDesktopBackend(const TEnvironment &env) {
    const std::string forced = LowerCase(Get(env, "MURALTO_DESKTOP"));
    if (!forced.empty())
        return forced;
    std::string key = BackendOfList(Get(env, "XDG_CURRENT_DESKTOP"));
    if (key.empty())
        key = BackendOfList(Get(env, "DESKTOP_SESSION"));
    if (key.empty() && !Get(env, "SWAYSOCK").empty())
        key = "sway";
    if (key.empty() && !Get(env, "DISPLAY").empty() && Get(env, "WAYLAND_DISPLAY").empty())
        key = "x11";
    return key.empty() ? "none" : key;
}

std::unique_ptr<IDesktopWallpaper> CreateDesktopWallpaper(const std::string &key) {
    if (key == "gnome")
        return std::make_unique<GnomeBackend>();
    if (key == "cinnamon")
        return std::make_unique<CinnamonBackend>();
    if (key == "mate")
        return std::make_unique<MateBackend>();
    if (key == "kde")
        return std::make_unique<KdeBackend>();
    if (key == "xfce")
        return std::make_unique<XfceBackend>();
    if (key == "lxqt")
        return std::make_unique<PcmanfmBackend>("lxqt", "pcmanfm-qt");
    if (key == "lxde")
        return std::make_unique<PcmanfmBackend>("lxde", "pcmanfm");
    if (key == "sway")
        return std::make_unique<SwayBackend>();
    if (key == "x11")
        return std::make_unique<X11Backend>();
    return std::make_unique<NoBackend>();
}

namespace {

// A backend's hand-over done wholly by Show().
class PlainHandOver : public IWallpaperHandOver {
public:
    PlainHandOver(IDesktopWallpaper &backend, const std::string &file, const TBitmap &picture)
        : m_backend(backend), m_file(file), m_picture(picture) {}
    bool Show() override { return m_backend.SetWallpaperPicture(m_file, m_picture); }

private:
    IDesktopWallpaper &m_backend;
    std::string m_file;
    const TBitmap &m_picture;
};

// The bare-X hand-over scales the picture in Prepare().
class X11HandOver : public IWallpaperHandOver {
public:
    explicit X11HandOver(const TBitmap &picture) : m_root(picture) {}
    void Prepare() noexcept override { m_root.Scale(); }
    bool Show() override { return m_root.Show(); }

private:
    TX11RootPicture m_root;
};

std::unique_ptr<IWallpaperHandOver> X11Backend::HandOver(const std::string &, const TBitmap &picture) {
    return std::make_unique<X11HandOver>(picture);
}

// A hand-over that owns the backend it came from; nothing it raises goes
// further, as with SetDesktopWallpaper.
class SessionHandOver : public IWallpaperHandOver {
public:
    SessionHandOver(const std::string &file, const TBitmap &picture)
        : m_backend(CreateDesktopWallpaper(ChooseDesktopBackend(DesktopEnvironment()))),
          m_handOver(m_backend->HandOver(file, picture)) {}
    void Prepare() noexcept override { m_handOver->Prepare(); }
    bool Show() override {
        try {
            return m_handOver->Show();
        } catch (const std::exception &) {
            return false;
        }
    }

private:
    std::unique_ptr<IDesktopWallpaper> m_backend;
    std::unique_ptr<IWallpaperHandOver> m_handOver;
};

} // namespace

std::unique_ptr<IWallpaperHandOver> IDesktopWallpaper::HandOver(const std::string &bitmapFile, const TBitmap &picture) {
    return std::make_unique<PlainHandOver>(*this, bitmapFile, picture);
}

std::unique_ptr<IWallpaperHandOver> DesktopWallpaperHandOver(const std::string &bitmapFile, const TBitmap &picture) {
    return std::make_unique<SessionHandOver>(bitmapFile, picture);
}

bool SetDesktopWallpaper(const std::string &bitmapFile) {
    try {
        return CreateDesktopWallpaper(ChooseDesktopBackend(DesktopEnvironment()))->SetWallpaper(bitmapFile);
    } catch (const std::exception &) {
        return false;
    }
}

bool SetDesktopWallpaper(const std::string &bitmapFile, const TBitmap &picture) {
    try {
        return CreateDesktopWallpaper(ChooseDesktopBackend(DesktopEnvironment()))
            ->SetWallpaperPicture(bitmapFile, picture);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace platform
