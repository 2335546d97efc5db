/*
 * Filters the watched object's events: events of a listed type go to the handler, whose result
 * decides whether they are consumed; others, or all events when there is no handler, pass on.
 */
#include "platform/gui/EventTap.h"

#include <algorithm>

namespace platform {

TEventTap::TEventTap(QObject *watched, std::initializer_list<QEvent::Type> types, Handler handler)
    : QObject(watched), m_types(types), m_handler(std::move(handler)) {
    watched->installEventFilter(this);
}

bool TEventTap::eventFilter(QObject *watched, QEvent *event) {
    if (m_handler && std::find(m_types.begin(), m_types.end(), event->type()) != m_types.end())
        return m_handler(watched, event);
    return QObject::eventFilter(watched, event);
}

} // namespace platform
