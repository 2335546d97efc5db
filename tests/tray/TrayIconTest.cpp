// The tray icon on a real X server as notification areas come and go: the
// test's own one (which takes the tray's selection the way every one does)
// and a real one, trayer, which docks the icon. What the icon tells of being
// shown follows them, and it asks nothing of the X server while nothing
// changes.

#include "tests/tray/TestTrayManager.h"

#include "platform/gui/TrayIcon.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

using namespace platform;
using testing_support::TestTrayManager;

namespace {

// Handles events until done() holds, for up to ten seconds.
bool WaitFor(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

QIcon SomeIcon() {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

// An icon asked for, with every report of a change kept.
struct WatchedIcon {
    TTrayIcon icon;
    std::vector<bool> reports;
    WatchedIcon() {
        icon.SetIcon(SomeIcon());
        icon.SetOnShownChanged([this](bool shown) { reports.push_back(shown); });
    }
};

xcb_connection_t *QtConnection() {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The sequence number of a request made now on the program's own connection
// to the X server: the difference of two, less one, is the number of requests
// the program made in between.
unsigned RequestNumber() {
    xcb_connection_t *c = QtConnection();
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    xcb_discard_reply(c, cookie.sequence);
    return cookie.sequence;
}

// The requests the program makes while it handles events for 1.5 s with
// nothing changing: three times the half second at which a periodic look at
// the notification area would come. The interval is the point of the check,
// not a wait for a state.
unsigned RequestsWhileIdle() {
    const unsigned before = RequestNumber();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    return RequestNumber() - before - 1;
}

// The window Qt made for the icon, which a notification area takes in.
QWidget *IconWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == "QSystemTrayIconSys")
            return w;
    return nullptr;
}

// The icon's window sits inside another window than the root: docked.
bool Docked() {
    QWidget *w = IconWindow();
    if (!w)
        return false;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    const bool known = XQueryTree(display, static_cast<Window>(w->winId()), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return known && parent != root;
}

} // namespace

TEST(TrayIcon, IsShownWhileANotificationAreaRunsHoweverItEnds) {
    using TEnd = TestTrayManager::TEnd;
    const struct {
        const char *name;
        TEnd end;
    } cases[] = {
        {"window destroyed", TEnd::WindowDestroyed},
        {"program gone", TEnd::ProgramGone},
        {"selection given up", TEnd::SelectionGivenUp},
    };
    for (const auto &c : cases) {
        WatchedIcon watched;
        watched.icon.Show();
        EXPECT_FALSE(watched.icon.Shown()) << c.name << ": no notification area yet";
        TestTrayManager tray;
        tray.Start();
        ASSERT_TRUE(tray.Running());
        ASSERT_TRUE(WaitFor([&] { return !watched.reports.empty(); })) << c.name << ": its arrival was not told";
        EXPECT_TRUE(watched.icon.Shown()) << c.name;
        tray.End(c.end);
        ASSERT_TRUE(WaitFor([&] { return watched.reports.size() >= 2; })) << c.name << ": its end was not told";
        EXPECT_FALSE(watched.icon.Shown()) << c.name;
        EXPECT_EQ(watched.reports, (std::vector<bool>{true, false})) << c.name;
    }
}

TEST(TrayIcon, ANotificationAreaAlreadyRunningShowsTheIconAtOnce) {
    TestTrayManager tray;
    tray.Start();
    WatchedIcon watched;
    EXPECT_FALSE(watched.icon.Shown()) << "an icon not asked for is not shown";
    watched.icon.Show();
    EXPECT_TRUE(watched.icon.Shown());
    // A second notification area that replaces the first changes nothing
    // for the icon.
    TestTrayManager second;
    second.Start();
    tray.End(TestTrayManager::TEnd::WindowDestroyed);
    second.End(TestTrayManager::TEnd::WindowDestroyed);
    ASSERT_TRUE(WaitFor([&] { return !watched.reports.empty(); }));
    EXPECT_EQ(watched.reports, std::vector<bool>{false}) << "the replacement was told as a change";
}

TEST(TrayIcon, AsksNothingOfTheXServerWhileNothingChanges) {
    ASSERT_NE(QtConnection(), nullptr) << "not on X";
    WatchedIcon watched;
    watched.icon.Show();
    // Settled: whatever showing the icon asked has been answered.
    RequestsWhileIdle();
    EXPECT_EQ(RequestsWhileIdle(), 0u) << "no notification area";

    // A real notification area, which docks the icon.
    const QString trayer = QStandardPaths::findExecutable("trayer");
    if (trayer.isEmpty())
        GTEST_SKIP() << "trayer missing";
    QProcess panel;
    panel.start(trayer, {"--SetDockType", "false"});
    ASSERT_TRUE(panel.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return watched.icon.Shown(); })) << "the notification area was not told";
    ASSERT_TRUE(WaitFor(Docked)) << "trayer did not take the icon in";
    RequestsWhileIdle();
    EXPECT_EQ(RequestsWhileIdle(), 0u) << "icon docked";

    // It ends: the icon is not shown, and the program is told once.
    panel.terminate();
    ASSERT_TRUE(panel.waitForFinished());
    ASSERT_TRUE(WaitFor([&] { return !watched.icon.Shown(); }));
    EXPECT_EQ(watched.reports, (std::vector<bool>{true, false}));
}
