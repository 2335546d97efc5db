#pragma once
// Hands chosen events of one object to a function: mouse moves, key releases
// or clicks on controls that Qt gives no signal for. The tap is a child of the watched object and goes with it. The
// function's result says whether the event is consumed.

#include <QEvent>
#include <QObject>

#include <functional>
#include <initializer_list>
#include <vector>

namespace platform {

class TEventTap : public QObject {
public:
    using Handler = std::function<bool(QObject *watched, QEvent *event)>;

    TEventTap(QObject *watched, std::initializer_list<QEvent::Type> types, Handler handler);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<QEvent::Type> m_types;
    Handler m_handler;
};

// Taps events of watched; the tap belongs to watched.
inline TEventTap *TapEvents(QObject *watched, std::initializer_list<QEvent::Type> types, TEventTap::Handler handler) {
    return new TEventTap(watched, types, std::move(handler));
}

} // namespace platform
