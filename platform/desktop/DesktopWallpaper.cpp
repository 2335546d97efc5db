#include "platform/desktop/DesktopWallpaper.h"

#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/TextCase.h"
#include "platform/net/WebAddress.h"

#include "platform/desktop/ToolRunner.h"
#include "platform/desktop/X11DesktopWindow.h"
#include "platform/desktop/X11Wallpaper.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

// A base folder of the user's: the one the variable names when it holds an
// absolute path, else underHome in the home folder; empty without either.
fs::path UserBaseFolder(const char *variable, const fs::path &underHome) {
    const char *set = std::getenv(variable);
    if (set && *set == '/')
        return set;
    const char *home = std::getenv("HOME");
    if (home && *home == '/')
        return fs::path(home) / underHome;
    return {};
}

// The folder of the pictures handed to the desktop: where the user's data is
// kept, not the cache, because the desktop reads its picture again at every
// login and a cache may be emptied at any time.
fs::path HandedOverFolder() {
    const fs::path data = UserBaseFolder("XDG_DATA_HOME", fs::path(".local") / "share");
    return data.empty() ? data : data / "muralto";
}

[[noreturn]] void CannotCreate(const fs::path &file, const std::error_code &ec) {
    throw EFCreateError("Cannot create file \"" + file.string() + "\". " + ec.message(),
                        LastErrorFromErrno(ec.value()));
}

// A fresh name for the picture in that folder, linked to (or copied from) the
// file, with the earlier ones removed. EFCreateError when it cannot be made.
std::string FreshCopy(const std::string &bitmapFile) {
    const fs::path folder = HandedOverFolder();
    const auto stamp =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const fs::path fresh = folder / ("wallpaper-" + std::to_string(stamp) + ".bmp");
    if (folder.empty())
        CannotCreate(fresh, std::make_error_code(std::errc::no_such_file_or_directory));
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        CannotCreate(fresh, ec);
    fs::create_hard_link(bitmapFile, fresh, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(bitmapFile, fresh, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::error_code ignored;
            fs::remove(fresh, ignored); // no part of a picture is left
            CannotCreate(fresh, ec);
        }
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

// A desktop's tool, run while the windows go on handling their events: a
// tool may take long (up to its limit) and nothing holds the windows meanwhile.
TToolResult RunTool(const std::vector<std::string> &args) {
    TToolResult result;
    RunWhileProcessingEvents([&] { result = ToolRunner().Run(args, kDesktopToolTimeoutMs); });
    return result;
}

// Tool-driven backends: each gets a fresh name of the picture.
class ToolBackend : public IDesktopWallpaper {
public:
    bool SetWallpaper(const std::string &bitmapFile) override { return Apply(FreshCopy(bitmapFile)); }

protected:
    virtual bool Apply(const std::string &file) = 0;
};

// The picture style 'none' of the GNOME-like schemas shows only the colour:
// the picture the user applies then gets the style that fills the screen.
void ShowThePicture(const std::string &schema) {
    const TToolResult options = RunTool({"gsettings", "get", schema, "picture-options"});
    if (options.Succeeded() && options.output.find("'none'") != std::string::npos)
        RunTool({"gsettings", "set", schema, "picture-options", "zoom"});
}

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
        ShowThePicture(schema);
        return light;
    }
};

class CinnamonBackend : public ToolBackend {
public:
    std::string Key() const override { return "cinnamon"; }

protected:
    bool Apply(const std::string &file) override {
        const std::string schema = "org.cinnamon.desktop.background";
        const bool set = RunTool({"gsettings", "set", schema, "picture-uri", FileUri(file)}).Succeeded();
        ShowThePicture(schema);
        return set;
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

// XFCE keeps one picture per monitor and workspace: every one is set. A
// backdrop whose image style is "None" (0) shows only its colour; it gets the
// style that fills the screen ("Zoomed", 5), as XFCE gives a new backdrop.
class XfceBackend : public ToolBackend {
public:
    std::string Key() const override { return "xfce"; }

protected:
    bool Apply(const std::string &file) override {
        const std::string channel = "xfce4-desktop";
        // Each property with its value, one a line: "name  value".
        const TToolResult list = RunTool({"xfconf-query", "-c", channel, "-l", "-v"});
        std::vector<std::string> pictures;
        std::map<std::string, std::string> values;
        if (list.Succeeded()) {
            std::stringstream in(list.output);
            std::string line;
            while (std::getline(in, line)) {
                const std::size_t gap = line.find_first_of(" \t");
                const std::string name = line.substr(0, gap);
                const std::size_t value = gap == std::string::npos ? gap : line.find_first_not_of(" \t", gap);
                values[name] = value == std::string::npos ? std::string() : line.substr(value);
                if (name.rfind("/backdrop/", 0) == 0 && EndsWith(name, kPicture))
                    pictures.push_back(name);
            }
        }
        if (pictures.empty())
            return RunTool({"xfconf-query", "-c", channel, "-p", "/backdrop/screen0/monitor0/workspace0/last-image",
                            "-n", "-t", "string", "-s", file})
                .Succeeded();
        bool all = true;
        for (const std::string &picture : pictures) {
            const std::string style = picture.substr(0, picture.size() - kPicture.size()) + "/image-style";
            if (const auto it = values.find(style); it != values.end() && it->second == "0")
                RunTool({"xfconf-query", "-c", channel, "-p", style, "-s", "5"});
            all = RunTool({"xfconf-query", "-c", channel, "-p", picture, "-s", file}).Succeeded() && all;
        }
        return all;
    }

private:
    static bool EndsWith(const std::string &text, const std::string &end) {
        return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    inline static const std::string kPicture = "/last-image";
};

// The file manager's desktop draws the wallpaper. Without it the tool cannot
// show the picture (pcmanfm's does not even return), and the X root window
// is what the screen shows: the picture goes there.
class PcmanfmBackend : public ToolBackend {
public:
    PcmanfmBackend(std::string key, std::string program) : m_key(std::move(key)), m_program(std::move(program)) {}
    std::string Key() const override { return m_key; }
    bool SetWallpaper(const std::string &bitmapFile) override {
        return NoDesktopWindow() ? SetX11RootPicture(bitmapFile) : ToolBackend::SetWallpaper(bitmapFile);
    }
    bool SetWallpaperPicture(const std::string &bitmapFile, const TBitmap &picture) override {
        return NoDesktopWindow() ? SetX11RootPicture(picture) : ToolBackend::SetWallpaper(bitmapFile);
    }

protected:
    bool Apply(const std::string &file) override {
        // The mode LXQt gives a new profile of its desktop.
        if (m_program == "pcmanfm-qt" && LxqtShowsOnlyTheColour())
            RunTool({m_program, "--wallpaper-mode=stretch"});
        return RunTool({m_program, "--set-wallpaper=" + file}).Succeeded();
    }

private:
    // The X display shows no desktop window of the file manager.
    bool NoDesktopWindow() const { return X11DesktopWindowOf(m_program) == TDesktopWindow::Absent; }

    // LXQt's desktop (pcmanfm-qt with the profile lxqt) set to show only its
    // colour: the mode "none" (or "color", as its command line names it) of
    // its settings.
    static bool LxqtShowsOnlyTheColour() {
        const fs::path folder = UserBaseFolder("XDG_CONFIG_HOME", ".config");
        if (folder.empty())
            return false;
        std::ifstream in(folder / "pcmanfm-qt" / "lxqt" / "settings.conf");
        std::string line;
        bool desktop = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line.front() == '[')
                desktop = line == "[Desktop]";
            else if (desktop && line.rfind("WallpaperMode=", 0) == 0) {
                const std::string mode = LowerCase(line.substr(std::string("WallpaperMode=").size()));
                return mode == "none" || mode == "color";
            }
        }
        return false;
    }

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
        } catch (const EFCreateError &) {
            throw; // the picture's file for the desktop could not be written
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
    } catch (const EFCreateError &) {
        throw;
    } catch (const std::exception &) {
        return false;
    }
}

bool SetDesktopWallpaper(const std::string &bitmapFile, const TBitmap &picture) {
    try {
        return CreateDesktopWallpaper(ChooseDesktopBackend(DesktopEnvironment()))
            ->SetWallpaperPicture(bitmapFile, picture);
    } catch (const EFCreateError &) {
        throw;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace platform
