#pragma once
// Whether a program draws the desktop of the X display: a file manager that
// draws the desktop shows a mapped window of the type
// _NET_WM_WINDOW_TYPE_DESKTOP over the root window, and only then does it
// show a wallpaper handed to it.

#include <string>

namespace platform {

enum class TDesktopWindow {
    Shown,   // a desktop window of the program is mapped
    Absent,  // the X display shows none: the root window is what shows
    Unknown, // no X display to ask (or a Wayland session)
};

// Looks for a desktop window whose WM_CLASS instance name is program among
// the root window's children and their children (a window manager puts its
// clients in frames), on the display named by DISPLAY.
TDesktopWindow X11DesktopWindowOf(const std::string &program);

} // namespace platform
