#pragma once
// The program's icon in the notification area: its picture, its pop-up menu
// (right click), a double-click event and its hint. The icon is always asked
// for: a notification area that starts later (at log-in the panel often comes
// after the programs), or starts again, takes it as soon as it is there.
// Shown() tells whether the icon is in a notification area now, and each
// change of that is reported (learnt from the X server's notices of the
// notification area's coming and going, not by asking), so the program keeps
// its window reachable while there is no icon.

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenu;

namespace platform {

class TTrayManagerWatch;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject *parent = nullptr);
    ~TTrayIcon() override;

    void SetIcon(const QIcon &icon);
    void SetPopupMenu(QMenu *menu);
    QMenu *PopupMenu() const { return m_menu; }
    void SetOnDblClick(std::function<void()> handler) { m_onDblClick = std::move(handler); }
    // Called with the new answer of Shown() whenever it changes.
    void SetOnShownChanged(std::function<void(bool shown)> handler) { m_onShownChanged = std::move(handler); }

    // The hint is plain text.
    void SetHint(const std::string &hint);
    const std::string &Hint() const { return m_hint; }
    // The tool tip the icon was given for the hint.
    QString ToolTip() const { return m_icon.toolTip(); }

    // Asks for the icon, now and whenever a notification area appears.
    void Show();
    // The icon is in a notification area now: it was asked for and a
    // notification area runs, which takes it in. Asks nothing of the X
    // server.
    bool Shown() const;

    // Tests decide whether an icon that was asked for counts as shown;
    // nothing restores the real answer.
    static void SetAvailableForTesting(std::optional<bool> available);

private:
    void CheckShown();

    QSystemTrayIcon m_icon;
    QMenu *m_menu = nullptr;
    std::string m_hint;
    std::function<void()> m_onDblClick;
    std::function<void(bool)> m_onShownChanged;
    // Present while the icon is asked for.
    std::unique_ptr<TTrayManagerWatch> m_trayManager;
    bool m_shown = false;
};

} // namespace platform
