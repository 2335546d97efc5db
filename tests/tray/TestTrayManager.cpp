/*
 * Plays a notification area on the X server that DISPLAY names, over an X connection of its own.
 * Start interns the tray selection for the default screen, creates a 200×24 window and makes it
 * the selection owner. It then announces this to other clients with a MANAGER client message on
 * the root window that carries the time, the selection atom and the window. End does one of three
 * things, and after any of them Running reports false.
 */
#include "tests/tray/TestTrayManager.h"

#include <X11/Xlib.h>

#include <string>

namespace testing_support {

TestTrayManager::TestTrayManager() {}

TestTrayManager::~TestTrayManager() {
    if (m_display)
        XCloseDisplay(m_display);
}

void TestTrayManager::Start() {
    // The connection is opened once and reused by later Starts; if none can be opened Start
    // returns and Running stays false.
    if (!m_display)
        m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    const Window root = RootWindow(m_display, screen);
    // For screen 0 the name is "_NET_SYSTEM_TRAY_S0".
    m_selection = XInternAtom(m_display, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
    m_window = XCreateSimpleWindow(m_display, root, 0, 0, 200, 24, 0, 0, 0);
    XSetSelectionOwner(m_display, m_selection, m_window, CurrentTime);
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = static_cast<long>(m_selection);
    manager.xclient.data.l[2] = static_cast<long>(m_window);
    XSendEvent(m_display, root, False, StructureNotifyMask, &manager);
    // XSync ensures the selection is owned and the message sent before Start returns.
    XSync(m_display, False);
}

void TestTrayManager::End(TEnd how) {
    if (!m_display)
        return;
    switch (how) {
    case TEnd::WindowDestroyed:
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
        break;
    case TEnd::ProgramGone:
        // Closing the connection makes the X server destroy the window and free the selection; the
        // null lets a later Start open a fresh connection and keeps the destructor from closing it
        // again.
        XCloseDisplay(m_display);
        m_display = nullptr;
        break;
    case TEnd::SelectionGivenUp:
        XSetSelectionOwner(m_display, m_selection, None, CurrentTime);
        XSync(m_display, False);
        break;
    }
    m_window = 0;
}

} // namespace testing_support
