/*
 * Keeps the pressed key codes in a set; a release that is no auto-repeat reports whether its key
 * was there and takes it out.
 */
#include "platform/gui/OwnKeys.h"

#include <QKeyEvent>

namespace platform {

void TOwnKeys::Pressed(const QKeyEvent &event) { m_pressed.insert(event.key()); }

bool TOwnKeys::Released(const QKeyEvent &event) {
    if (event.isAutoRepeat())
        return false;
    return m_pressed.remove(event.key());
}

} // namespace platform
