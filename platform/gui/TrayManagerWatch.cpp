#include "platform/gui/TrayManagerWatch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <string>

namespace platform {

namespace {

// The XFixes selection notice as it comes from the server (32 bytes, the
// layout the XFixes protocol gives every such event).
struct SelectionNotifyEvent {
    std::uint8_t responseType;
    std::uint8_t subtype;
    std::uint16_t sequence;
    std::uint32_t window;
    std::uint32_t owner;
    std::uint32_t selection;
    std::uint32_t timestamp;
    std::uint32_t selectionTimestamp;
    std::uint32_t pad[2];
};
static_assert(sizeof(SelectionNotifyEvent) == 32);

// Bit 7 of an event's code marks one that another client sent.
constexpr std::uint8_t kSentEventBit = 0x80;

Display *X11Display() {
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

} // namespace

TTrayManagerWatch::TTrayManagerWatch(std::function<void(bool present)> onChange) : m_onChange(std::move(onChange)) {
    Display *display = X11Display();
    int eventBase = 0, errorBase = 0;
    if (!display || !XFixesQueryExtension(display, &eventBase, &errorBase))
        return;
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    // Notices first, then the owner: a notification area that comes in
    // between is told by a notice.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    m_owner = static_cast<std::uint32_t>(XGetSelectionOwner(display, selection));
    m_selection = static_cast<std::uint32_t>(selection);
    m_notifyEvent = eventBase + XFixesSelectionNotify;
    m_watching = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TTrayManagerWatch::~TTrayManagerWatch() {
    if (m_watching)
        if (auto *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
}

bool TTrayManagerWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const SelectionNotifyEvent *>(message);
    if ((event->responseType & ~kSentEventBit) != m_notifyEvent || event->selection != m_selection)
        return false;
    // A new owner, or none: given up, its window destroyed, its program gone.
    OwnerChanged(event->subtype == XFixesSetSelectionOwnerNotify ? event->owner : 0);
    // Left to Qt as well, which heeds only its clipboard's selections.
    return false;
}

void TTrayManagerWatch::OwnerChanged(std::uint32_t owner) {
    const bool was = Present();
    m_owner = owner;
    if (Present() != was && m_onChange)
        m_onChange(Present());
}

} // namespace platform
