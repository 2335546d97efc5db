#pragma once
// Runs an action once, from the event loop, the first time a state holds: for
// a test that must act while a nested loop runs (a transfer's) at a moment
// that comes and goes. The state is looked at every few milliseconds from
// Start() to Stop(); Ran() tells the test whether it came. Unlike WhenReached
// there is no deadline: an action that must not run out of its moment never
// does.

#include <QObject>
#include <QTimer>

#include <functional>

namespace testing_support {

class OnceWhen {
public:
    OnceWhen(int intervalMs, std::function<bool()> state, std::function<void()> action)
        : m_state(std::move(state)), m_action(std::move(action)) {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    }
    OnceWhen(const OnceWhen &) = delete;
    OnceWhen &operator=(const OnceWhen &) = delete;

    void Start() { m_timer.start(); }
    void Stop() { m_timer.stop(); }
    bool Ran() const { return m_ran; }

private:
    void Look() {
        if (m_ran || !m_state())
            return;
        m_ran = true;
        m_action();
    }

    std::function<bool()> m_state;
    std::function<void()> m_action;
    QTimer m_timer;
    bool m_ran = false;
};

} // namespace testing_support
