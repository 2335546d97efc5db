#include "platform/gui/TrayIcon.h"

#include <QMenu>
#include <QTextDocument>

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
    // Tool tips take text that looks like markup as markup: the hint is set
    // as markup made from the plain text.
    m_icon.setToolTip(Qt::convertFromPlainText(QString::fromStdString(hint), Qt::WhiteSpaceNormal));
}

void TTrayIcon::Show() {
    if (Available())
        m_icon.show();
}

bool TTrayIcon::Shown() const { return m_icon.isVisible(); }

bool TTrayIcon::Available() {
    if (g_availableForTesting)
        return *g_availableForTesting;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayIcon::SetAvailableForTesting(std::optional<bool> available) { g_availableForTesting = available; }

} // namespace platform
