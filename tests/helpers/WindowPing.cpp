// A helper of the end-to-end tests: learns from the X server that a program
// has handled what it was sent before, without waiting a fixed time.
//
//   window_ping <window id>
//       Sends the window the window manager's ping (_NET_WM_PING) and waits
//       for the program's answer. A toolkit answers from its main loop, after
//       the events that came before the ping: the answer means the program
//       has handled them and its loop runs. Exits 0 on the answer.
//   window_ping --await <message type> <window id>
//       Waits for a message of that type about the window sent to the root
//       window (WM_CHANGE_STATE: the program asks to be minimised). Prints
//       "watching" once it listens, so that the caller acts only then. Exits 0
//       when the message comes.
//
// Either exits 1 when nothing came within 30 s, 2 on a wrong call.

#include "tests/helpers/WmPing.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr auto Deadline = std::chrono::seconds(30);

bool Lists(Display *display, Window window, Atom protocol) {
    Atom *protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || protocols[i] == protocol;
    XFree(protocols);
    return found;
}

// Reads the events of the root window until one passes the test or the
// deadline has gone.
bool AwaitOnRoot(Display *display, const std::function<bool(const XEvent &)> &wanted) {
    const auto end = std::chrono::steady_clock::now() + Deadline;
    while (true) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (wanted(event))
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

int Ping(Display *display, Window window) {
    const Window root = DefaultRootWindow(display);
    const testing_support::TWmPing ping(display);
    if (!Lists(display, window, ping.ping)) {
        std::fprintf(stderr, "window 0x%lx does not answer pings\n", window);
        return 1;
    }
    // The answer comes back to the root window with the same stamp, for those
    // who listen to its structure or its children's (toolkits differ).
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    const long stamp = static_cast<long>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffffL);
    ping.Send(display, window, stamp);
    const bool answered = AwaitOnRoot(display, [&](const XEvent &e) { return ping.IsAnswer(e, window, stamp); });
    if (!answered)
        std::fprintf(stderr, "window 0x%lx did not answer the ping\n", window);
    return answered ? 0 : 1;
}

int Await(Display *display, const char *type, Window window) {
    const Window root = DefaultRootWindow(display);
    const Atom message = XInternAtom(display, type, False);
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);
    XSync(display, False);
    std::printf("watching\n");
    std::fflush(stdout);
    const bool seen = AwaitOnRoot(display, [&](const XEvent &e) {
        return e.type == ClientMessage && e.xclient.message_type == message && e.xclient.window == window;
    });
    if (!seen)
        std::fprintf(stderr, "no %s about window 0x%lx\n", type, window);
    return seen ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    const bool await = argc == 4 && std::strcmp(argv[1], "--await") == 0;
    if (argc != 2 && !await) {
        std::fprintf(stderr, "usage: window_ping <window id> | window_ping --await <message type> <window id>\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    const Window window = std::strtoul(argv[argc - 1], nullptr, 0);
    const int result = await ? Await(display, argv[2], window) : Ping(display, window);
    XCloseDisplay(display);
    return result;
}
