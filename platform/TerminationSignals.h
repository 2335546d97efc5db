#pragma once
// The signals that ask a program to end (SIGTERM, SIGHUP, and SIGINT, the
// interrupt key of the terminal it was started from), handed over to the
// main thread: the signal handler only writes the signal's number into a
// pipe, and a notifier on the pipe's other end calls the program's handler
// from the main loop, where the program ends through its normal shutdown.
// One object at a time; the former handling comes back when it goes.

#include <csignal>
#include <functional>
#include <iterator>
#include <memory>

class QSocketNotifier;

namespace platform {

class TTerminationSignals {
public:
    using Handler = std::function<void(int signal)>;

    // Raises std::system_error when the pipe cannot be made.
    explicit TTerminationSignals(Handler onSignal);
    ~TTerminationSignals();
    TTerminationSignals(const TTerminationSignals &) = delete;
    TTerminationSignals &operator=(const TTerminationSignals &) = delete;

    static constexpr int Handled[] = {SIGTERM, SIGHUP, SIGINT};

private:
    void Deliver();

    Handler m_onSignal;
    int m_read = -1;
    int m_write = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    struct sigaction m_previous[std::size(Handled)] = {};
};

} // namespace platform
