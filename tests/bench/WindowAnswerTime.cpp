// The answer time of a program's window measured from outside, for the
// benchmark scripts beside it: waits for a shown top-level window whose name
// begins with NAME, then asks it a _NET_WM_PING every few milliseconds for
// SECONDS and times each round trip until the window's answer comes back to
// the root window. The answer is made on the program's main thread, so a
// round trip is as long as the window leaves its events waiting.
//
//   window_answer_time NAME SECONDS [WAIT]
//
// WAIT is how long to wait for the window (default 60 s). Prints "key=value"
// pairs: appeared_ms (from the start of window_answer_time until the window was
// found), pings (round trips made), longest_ms (the longest round trip, a
// round trip still waiting at the end counted up to then), unanswered (1 when
// the last one had no answer 2 s after the end). Exit status 2 when no window came.

#include "tests/helpers/WmPing.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

bool NameBegins(Display *display, Window window, const std::string &prefix) {
    char *name = nullptr;
    bool match = false;
    if (XFetchName(display, window, &name) && name)
        match = std::strncmp(name, prefix.c_str(), prefix.size()) == 0;
    if (name)
        XFree(name);
    if (!match) {
        // The UTF-8 name that Qt sets beside the other.
        const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            match = std::strncmp(reinterpret_cast<char *>(data), prefix.c_str(), prefix.size()) == 0;
            XFree(data);
        }
    }
    return match;
}

// A viewable window below root named with the prefix; None when there is none.
Window Find(Display *display, Window root, const std::string &prefix) {
    Window parent = None, rootReturn = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (NameBegins(display, children[i], prefix))
            found = children[i];
        else
            found = Find(display, children[i], prefix);
    }
    if (children)
        XFree(children);
    return found;
}

int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

} // namespace

int main(int argc, char **argv) {
    if (argc < 3)
        return 3;
    const std::string prefix = argv[1];
    const double seconds = std::atof(argv[2]);
    const double wait = argc > 3 ? std::atof(argv[3]) : 60;
    const auto start = Clock::now();
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 3;
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    Window window = None;
    while ((window = Find(display, root, prefix)) == None) {
        if (MsSince(start) > wait * 1000)
            return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double appeared = MsSince(start);
    // The answers go to the root window.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const testing_support::TWmPing ping(display);
    const auto begin = Clock::now();
    long pings = 0;
    double longest = 0;
    bool waiting = false;
    long stamp = 0;
    Clock::time_point sent;
    while (MsSince(begin) < seconds * 1000) {
        if (!waiting) {
            ping.Send(display, window, ++stamp);
            sent = Clock::now();
            waiting = true;
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (waiting && ping.IsAnswer(event, window, stamp)) {
                longest = std::max(longest, MsSince(sent));
                ++pings;
                waiting = false;
            }
        }
        if (waiting) {
            longest = std::max(longest, MsSince(sent));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The last question gets its answer, or the time it waited.
    const auto last = Clock::now();
    while (waiting && MsSince(last) < 2000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (ping.IsAnswer(event, window, stamp)) {
                ++pings;
                waiting = false;
            }
        }
        longest = std::max(longest, MsSince(sent));
        if (waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("appeared_ms=%.0f pings=%ld longest_ms=%.0f unanswered=%d\n", appeared, pings, longest,
                waiting ? 1 : 0);
    XCloseDisplay(display);
    return 0;
}
