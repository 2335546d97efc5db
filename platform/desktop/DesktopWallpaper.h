#pragma once
// Hands a bitmap file to the desktop as its wallpaper.
//
// One backend per desktop, chosen from XDG_CURRENT_DESKTOP and the session;
// MURALTO_DESKTOP forces one by its key (gnome, cinnamon, mate, kde, xfce,
// lxqt, lxde, sway, x11, none). The tool-driven backends run their tools
// through ToolRunner with an argument list and a time limit, while the
// windows go on handling their events. Desktops that would not reload a
// picture whose path did not change are given a fresh hard link (or copy) of
// the file on every change, so the file itself keeps its path and the desktop
// still shows the new picture. The fresh names live in the user's data folder
// ($XDG_DATA_HOME/muralto, by default ~/.local/share/muralto), where the
// desktop finds its picture again at the next login; the earlier names are
// removed. Where that folder cannot be written, the hand-over raises
// EFCreateError naming the file and tells the desktop nothing.

#include <map>
#include <memory>
#include <string>

namespace platform {

class TBitmap;

// A hand-over in two steps, so that what needs only the picture can be done
// while its file is still being written: Prepare() touches neither the file
// nor any connection and may run on another thread; Show(), on the thread
// that made the hand-over, once the file has been written, shows it.
class IWallpaperHandOver {
public:
    virtual ~IWallpaperHandOver() = default;
    virtual void Prepare() noexcept {}
    // False when that failed.
    virtual bool Show() = 0;
};

class IDesktopWallpaper {
public:
    virtual ~IDesktopWallpaper() = default;
    virtual std::string Key() const = 0;
    // Shows the bitmap file as the wallpaper; false when that failed.
    virtual bool SetWallpaper(const std::string &bitmapFile) = 0;
    // The same, given also the picture the file holds: a backend that draws
    // the picture itself takes it from memory instead of reading the file again.
    virtual bool SetWallpaperPicture(const std::string &bitmapFile, const TBitmap &) {
        return SetWallpaper(bitmapFile);
    }
    // The same in two steps; the backend and the picture must outlive the
    // hand-over. By default all is done by Show().
    virtual std::unique_ptr<IWallpaperHandOver> HandOver(const std::string &bitmapFile, const TBitmap &picture);
};

using TEnvironment = std::map<std::string, std::string>;

// The environment variables the choice reads, from the process.
TEnvironment DesktopEnvironment();
// The backend key for an environment: MURALTO_DESKTOP when set, else the
// desktop named by XDG_CURRENT_DESKTOP or DESKTOP_SESSION, else sway when its
// socket is set, else x11 when an X display is set, else none.
std::string ChooseDesktopBackend(const TEnvironment &env);
// A backend by key (an unknown key gives the backend that does nothing).
std::unique_ptr<IDesktopWallpaper> CreateDesktopWallpaper(const std::string &key);

// Chooses the backend for the running session and hands the file over. The
// result is not an error: callers go on whatever the desktop made of it. Only
// a picture's file for the desktop that cannot be written raises
// (EFCreateError).
bool SetDesktopWallpaper(const std::string &bitmapFile);
// The same with the picture the file was just written from.
bool SetDesktopWallpaper(const std::string &bitmapFile, const TBitmap &picture);
// The same in two steps (see IWallpaperHandOver), by the running session's
// backend; Show() is false when the hand-over failed, and raises only
// EFCreateError, as SetDesktopWallpaper does.
std::unique_ptr<IWallpaperHandOver> DesktopWallpaperHandOver(const std::string &bitmapFile, const TBitmap &picture);

// How long one desktop tool may run.
constexpr int kDesktopToolTimeoutMs = 10000;

} // namespace platform
