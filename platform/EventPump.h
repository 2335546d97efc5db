#pragma once
// Lets the main thread handle its pending window events while a blocking
// network call waits, so that the windows keep repainting and a Cancel can be
// clicked. On any other thread, or without an application object, it does
// nothing.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

// Which events a round of event processing handles: all of them, or all but
// the user's input (keys, mouse, wheel), which then waits in the queue.
enum class TUserInput { Handled, Deferred };

// Processes the pending events once when called on the application's thread.
void ProcessPendingEvents(TUserInput input = TUserInput::Handled);

// The longest a blocking network call may go without processing events.
constexpr int kEventPumpIntervalMs = 50;

// Blocking work on one of the program's worker threads, which are kept for
// the next work: it takes a worker that is free, or starts one when all are
// busy (work started while another work runs). A worker left idle for a
// minute ends. The work starts with no last error set; what it raises, with
// its last error, is raised by Wait.
class TBlockingWork {
public:
    explicit TBlockingWork(std::function<void()> work);
    // Waits for the work; what it raised is dropped.
    ~TBlockingWork();
    TBlockingWork(const TBlockingWork &) = delete;
    TBlockingWork &operator=(const TBlockingWork &) = delete;

    // True once the work has ended, waiting up to timeout for it.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Waits for the work, then raises what it raised.
    void Wait();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// Runs work that blocks for long (a large file written with its sync) on a
// worker (see TBlockingWork) while the application's thread goes on
// processing its events, at least once and then every few milliseconds,
// until the work has ended; what the work raises is raised here. With input
// Deferred the user's input waits until the work has ended. On any other
// thread, or without an application object, the work simply runs.
void RunWhileProcessingEvents(const std::function<void()> &work, TUserInput input = TUserInput::Handled);

} // namespace platform
