/*
 * Answers whether a program shows a mapped desktop window by opening its own X connection and
 * walking the root window's children, and the children of each that does not match. A candidate
 * must match by WM_CLASS instance name, then by one of its _NET_WM_WINDOW_TYPE atoms, then by
 * being viewable. While the walk runs, errors from windows that vanish are ignored, and the
 * previous handler is put back afterwards.
 */
#include "platform/desktop/X11DesktopWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Windows may go while they are looked at: their errors are ignored. Only the
// main thread asks.
int IgnoreError(Display *, XErrorEvent *) { return 0; }

std::vector<Window> Children(Display *display, Window window) {
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned count = 0;
    std::vector<Window> result;
    // A failed query gives an empty list, so a window that went meanwhile simply has no children.
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
        result.assign(children, children + count);
    if (children)
        XFree(children);
    return result;
}

bool IsDesktopWindowOf(Display *display, Window window, const std::string &program, Atom type, Atom desktop) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    // Only the instance name is compared, and both class strings are freed before any return.
    const bool named = hint.res_name && program == hint.res_name;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    if (!named)
        return false;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool isDesktop = false;
    // Reads at most 32 atoms of the type property; the window counts only when one of them equals
    // the desktop atom.
    if (XGetWindowProperty(display, window, type, 0, 32, False, XA_ATOM, &actual, &format, &count, &after, &data) ==
            Success &&
        actual == XA_ATOM && format == 32 && data) {
        const auto *atoms = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; i < count && !isDesktop; ++i)
            isDesktop = atoms[i] == desktop;
    }
    if (data)
        XFree(data);
    if (!isDesktop)
        return false;
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

} // namespace

TDesktopWindow X11DesktopWindowOf(const std::string &program) {
    // A Wayland session gives Unknown even when an X display can be reached.
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return TDesktopWindow::Unknown;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return TDesktopWindow::Unknown;
    const XErrorHandler previous = XSetErrorHandler(IgnoreError);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    bool shown = false;
    for (const Window top : Children(display, DefaultRootWindow(display))) {
        shown = IsDesktopWindowOf(display, top, program, type, desktop);
        // A top-level window that already matches gets an empty list, so its children are skipped.
        for (const Window inner : shown ? std::vector<Window>() : Children(display, top)) {
            shown = IsDesktopWindowOf(display, inner, program, type, desktop);
            if (shown)
                break;
        }
        if (shown)
            break;
    }
    // Errors from the walk reach the ignoring handler here, before the previous handler is
    // restored.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return shown ? TDesktopWindow::Shown : TDesktopWindow::Absent;
}

} // namespace platform
