#pragma once
// The window manager's ping (_NET_WM_PING) as the test tools send it from
// outside a program: a toolkit answers it from its main loop, after the
// events that came before it, by sending it back to the root window. The
// caller selects the root window's structure events to receive the answer.

#include <X11/Xlib.h>

#include <cstring>

namespace testing_support {

struct TWmPing {
    explicit TWmPing(Display *display)
        : protocols(XInternAtom(display, "WM_PROTOCOLS", False)), ping(XInternAtom(display, "_NET_WM_PING", False)) {}

    // Sends window the ping carrying stamp.
    void Send(Display *display, Window window, long stamp) const {
        XEvent event;
        std::memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(ping);
        event.xclient.data.l[1] = stamp;
        event.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    // Whether event is window's answer to the ping carrying stamp.
    bool IsAnswer(const XEvent &event, Window window, long stamp) const {
        return event.type == ClientMessage && event.xclient.message_type == protocols &&
               static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == stamp &&
               static_cast<Window>(event.xclient.data.l[2]) == window;
    }

    Atom protocols;
    Atom ping;
};

} // namespace testing_support
