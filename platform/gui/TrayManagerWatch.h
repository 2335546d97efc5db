#pragma once
// Whether a notification area runs on the desktop's X display, learnt from
// the X server's own notices. A notification area owns the selection
// _NET_SYSTEM_TRAY_S<screen>; the XFixes extension tells of every change of
// that selection's owner (taken, given up, its window destroyed, its
// program gone). The owner is asked for once, when the watch starts; after
// that the watch makes no request of the server and wakes only when the
// owner changes.
//
// Off X (or on a server without XFixes) no notification area is ever
// present: a program there keeps its window reachable by other means.

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <functional>

namespace platform {

class TTrayManagerWatch : public QAbstractNativeEventFilter {
public:
    // onChange is called with the new answer of Present() whenever it
    // changes, from the main thread's event loop.
    explicit TTrayManagerWatch(std::function<void(bool present)> onChange);
    ~TTrayManagerWatch() override;
    TTrayManagerWatch(const TTrayManagerWatch &) = delete;
    TTrayManagerWatch &operator=(const TTrayManagerWatch &) = delete;

    // A notification area owns the selection now.
    bool Present() const { return m_owner != 0; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void OwnerChanged(std::uint32_t owner);

    std::function<void(bool)> m_onChange;
    bool m_watching = false;
    std::uint32_t m_selection = 0;
    std::uint32_t m_owner = 0;
    // The code of XFixes' selection notice on this server.
    int m_notifyEvent = -1;
};

} // namespace platform
