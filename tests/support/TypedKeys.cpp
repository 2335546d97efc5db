/*
 * Builds synthetic key events and delivers them synchronously with sendEvent to the window that
 * has the keyboard, looked up again for each event. TypeKey handles pending events between press
 * and release, so a press that closes a pop-up sends its release to the window below.
 */
#include "tests/support/TypedKeys.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace testing_support {

namespace {

// Without a keyboard window the event is not sent and false is returned.
bool Send(QEvent::Type type, int key, const QString &text, Qt::KeyboardModifiers modifiers) {
    QWindow *window = KeyboardWindow();
    if (!window)
        return false;
    QKeyEvent event(type, key, modifiers, text);
    QCoreApplication::sendEvent(window, &event);
    return true;
}

} // namespace

// An open pop-up wins over the active window, since it takes the keys while open.
QWindow *KeyboardWindow() {
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    if (QWidget *active = QApplication::activeWindow())
        return active->windowHandle();
    return nullptr;
}

bool Activate(QWidget *window) {
    window->activateWindow();
    // Events are handled in slices of up to 20 ms for at most 10 s; the result says whether
    // activation happened.
    const QDeadlineTimer deadline(10000);
    while (!window->isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window->isActiveWindow();
}

bool PressKey(int key, const QString &text, Qt::KeyboardModifiers modifiers) {
    return Send(QEvent::KeyPress, key, text, modifiers);
}

bool ReleaseKey(int key, const QString &text, Qt::KeyboardModifiers modifiers) {
    return Send(QEvent::KeyRelease, key, text, modifiers);
}

bool TypeKey(int key, const QString &text, Qt::KeyboardModifiers modifiers) {
    if (!PressKey(key, text, modifiers))
        return false;
    QCoreApplication::processEvents();
    return ReleaseKey(key, text, modifiers);
}

} // namespace testing_support
