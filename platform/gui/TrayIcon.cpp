#include "platform/gui/TrayIcon.h"

#include "platform/gui/PlainText.h"
#include "platform/gui/TrayManagerWatch.h"

#include <QMenu>

namespace platform {

namespace {

std::optional<bool> g_availableForTesting;

} // namespace

TTrayIcon::TTrayIcon(QObject *parent) : QObject(parent) {
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick && m_onDblClick)
            m_onDblClick();
    });
}

TTrayIcon::~TTrayIcon() = default;

void TTrayIcon::SetIcon(const QIcon &icon) { m_icon.setIcon(icon); }

void TTrayIcon::SetPopupMenu(QMenu *menu) {
    m_menu = menu;
    m_icon.setContextMenu(menu);
}

void TTrayIcon::SetHint(const std::string &hint) {
    m_hint = hint;
    // As plain text, which a tool tip breaks only where the text does.
    m_icon.setToolTip(PlainToolTip(hint));
}

void TTrayIcon::Show() {
    // Asked for also while there is no notification area: once one takes the
    // selection of the tray, Qt docks a visible icon into it (and again after
    // it restarts). An icon never asked for is never docked.
    m_icon.show();
    if (!m_trayManager)
        // Told from the loop, after the X event that brought the news has
        // been handled.
        m_trayManager = std::make_unique<TTrayManagerWatch>([this](bool) {
            QMetaObject::invokeMethod(
                this, [this] { CheckShown(); }, Qt::QueuedConnection);
        });
    m_shown = Shown();
}

bool TTrayIcon::Shown() const {
    if (!m_icon.isVisible())
        return false;
    if (g_availableForTesting)
        return *g_availableForTesting;
    // Qt docks the icon into a notification area as soon as one takes the
    // selection of the tray.
    return m_trayManager && m_trayManager->Present();
}

void TTrayIcon::CheckShown() {
    const bool shown = Shown();
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (m_onShownChanged)
        m_onShownChanged(shown);
}

void TTrayIcon::SetAvailableForTesting(std::optional<bool> available) { g_availableForTesting = available; }

} // namespace platform
