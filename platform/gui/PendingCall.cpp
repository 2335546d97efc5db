#include "platform/gui/PendingCall.h"

#include "platform/gui/Application.h"

namespace platform {

TPendingCall::TPendingCall(QObject *owner, std::function<bool()> canRun, std::function<void()> run, int checkMs)
    : m_owner(owner), m_canRun(std::move(canRun)), m_run(std::move(run)) {
    m_timer.setInterval(checkMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Check(); });
}

void TPendingCall::Request() {
    if (m_canRun()) {
        m_timer.stop();
        m_run();
        return;
    }
    m_timer.start();
}

void TPendingCall::Check() {
    if (!m_canRun())
        return;
    // Stopped first: the call may process events, and a request it makes
    // starts the wait again.
    m_timer.stop();
    Guarded(m_owner, m_run);
}

} // namespace platform
