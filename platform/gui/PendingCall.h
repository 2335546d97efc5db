#pragma once
// A call that waits until it may run: Request runs it at once when its
// condition holds, and otherwise keeps it and checks again at an interval on
// the main thread's event loop (also inside modal boxes and transfers that
// process events) until the condition holds, then runs it once. Requests made
// while one waits fold into it. What the call raises when it runs from the
// event loop goes to the application's exception event, as from a handler.
//
// Example (a reload that must not run while another transfer is under way):
//     TPendingCall reload(this, [this] { return Idle(); }, [this] { Reload(); });
//     reload.Request();

#include <QObject>
#include <QTimer>

#include <functional>

namespace platform {

class TPendingCall {
public:
    TPendingCall(QObject *owner, std::function<bool()> canRun, std::function<void()> run, int checkMs = 100);

    // Runs the call now when it may (what it raises goes to the caller);
    // otherwise keeps it until it may.
    void Request();
    // A call waits.
    bool Pending() const { return m_timer.isActive(); }
    // Drops a waiting call.
    void Cancel() { m_timer.stop(); }

private:
    void Check();

    QObject *m_owner;
    std::function<bool()> m_canRun;
    std::function<void()> m_run;
    QTimer m_timer;
};

} // namespace platform
