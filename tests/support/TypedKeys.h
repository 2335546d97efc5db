#pragma once
// Keys as the user types them: each press and each release goes to the
// top-level window that has the keyboard at that moment (the open pop-up
// menu, else the active window), as the window system hands it over, and
// that window gives it to its focused control. A press that closes a box or
// a menu is followed by a release that goes to the window below it.

#include <QString>
#include <Qt>

class QWidget;
class QWindow;

namespace testing_support {

// The window that has the keyboard now; null when none has.
QWindow *KeyboardWindow();
// Makes window the active top-level window, as a click on it would, and
// waits until it is.
bool Activate(QWidget *window);

// False when no window has the keyboard.
bool PressKey(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool ReleaseKey(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Pressed and released, the events in between handled.
bool TypeKey(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace testing_support
