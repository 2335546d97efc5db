#pragma once
// The program's icon in the notification area: its picture, its pop-up menu
// (right click), a double-click event and its hint. Where the desktop has no
// notification area (bare X, the offscreen platform) nothing is shown, and
// Available() tells the program so, which then keeps its window reachable.

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <optional>
#include <string>

class QMenu;

namespace platform {

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject *parent = nullptr);
    ~TTrayIcon() override;

    void SetIcon(const QIcon &icon);
    void SetPopupMenu(QMenu *menu);
    QMenu *PopupMenu() const { return m_menu; }
    void SetOnDblClick(std::function<void()> handler) { m_onDblClick = std::move(handler); }

    // The hint is plain text.
    void SetHint(const std::string &hint);
    const std::string &Hint() const { return m_hint; }

    // Shows the icon where a notification area exists.
    void Show();
    bool Shown() const;

    // A notification area exists on this desktop.
    static bool Available();
    // Tests decide what Available() answers; nothing restores the real answer.
    static void SetAvailableForTesting(std::optional<bool> available);

private:
    QSystemTrayIcon m_icon;
    QMenu *m_menu = nullptr;
    std::string m_hint;
    std::function<void()> m_onDblClick;
};

} // namespace platform
