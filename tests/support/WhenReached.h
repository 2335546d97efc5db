#pragma once
// Runs an action from the event loop at the moment a state is reached, for a
// test that must act while a nested loop runs (a transfer's, a modal box's)
// instead of after a fixed time. The state is looked at every few
// milliseconds while events are processed; when it has not come within the
// deadline the action runs anyway, so that whatever waits on it ends, and
// Reached() tells the test it was not reached.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace testing_support {

class WhenReached {
public:
    WhenReached(QObject *context, std::function<bool()> state, std::function<void()> action, int deadlineMs = 30000)
        : m_state(std::move(state)), m_action(std::move(action)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, context, [this] { Look(); });
        m_timer.start();
    }
    WhenReached(const WhenReached &) = delete;
    WhenReached &operator=(const WhenReached &) = delete;

    // The action ran with the state reached.
    bool Reached() const { return m_reached; }
    // The action ran, reached or not.
    bool Ran() const { return m_ran; }

private:
    void Look() {
        m_reached = m_state();
        if (!m_reached && std::chrono::steady_clock::now() < m_deadline)
            return;
        m_timer.stop();
        m_ran = true;
        m_action();
    }

    std::function<bool()> m_state;
    std::function<void()> m_action;
    std::chrono::steady_clock::time_point m_deadline;
    QTimer m_timer;
    bool m_reached = false;
    bool m_ran = false;
};

} // namespace testing_support
