#pragma once
// A worker thread: created suspended, a priority, Terminate, an interruptible
// pause, and Synchronize, which runs a call on the main thread whenever that
// thread processes events (also inside modal boxes and transfers) and
// re-raises its exception here.
//
// Ending a program never deadlocks on a pending synchronised call: Terminate
// cancels the call the worker waits for, and a call whose thread object is gone
// is dropped instead of run.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QObject;
class QThread;

namespace platform {

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TThread {
public:
    explicit TThread(bool createSuspended = true);
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;
    // The owner stops the thread before it goes (see TThreadDeleter); the base
    // destructor only checks that it did.
    virtual ~TThread();

    void Start();
    // Asks the thread to end: its pause wakes and a synchronised call it waits
    // for is cancelled. Never blocks.
    void Terminate();
    bool Terminated() const noexcept { return m_terminated.load(); }
    // Waits until Execute has returned. Must not be called from the worker.
    void WaitFor();
    bool Finished() const noexcept { return m_finished.load(); }
    bool Started() const noexcept { return m_started.load(); }

    // The priority the thread runs at; unset leaves the platform's default.
    void SetPriority(TThreadPriority priority);
    std::optional<TThreadPriority> Priority() const { return m_priority; }

    // The exception that escaped Execute, if any.
    std::exception_ptr FatalException() const;

    static bool IsMainThread();

    // Where the thread is, for a caller that must reach it at a given point:
    // asleep in Pause (a Terminate issued after this answered true wakes it),
    // or waiting for the main thread to take a synchronised call it has
    // already queued.
    bool Pausing() const noexcept { return m_pausing.load(); }
    bool WaitingForMainThread() const noexcept { return m_waitingForMain.load(); }

protected:
    virtual void Execute() = 0;

    // Runs fn on the main thread and waits for it; an exception of fn is raised
    // again here. Returns false, without running fn, when the thread was told to
    // terminate before the main thread took the call.
    bool Synchronize(const std::function<void()> &fn);

    // Sleeps up to ms milliseconds; returns false at once when terminated.
    bool Pause(int ms);

private:
    struct SyncRequest;
    class Worker;

    void Run();

    std::unique_ptr<Worker> m_worker;
    std::unique_ptr<QObject> m_context; // lives on the main thread; receives synchronised calls
    std::optional<TThreadPriority> m_priority;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_pausing{false};
    std::atomic<bool> m_waitingForMain{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<SyncRequest> m_pending;
    std::exception_ptr m_fatal;
};

// Deleter for owners of a thread: asks it to stop, waits for it, deletes it.
struct TThreadDeleter {
    void operator()(TThread *thread) const;
};

template <class T>
using TThreadPtr = std::unique_ptr<T, TThreadDeleter>;

} // namespace platform
