/*
 * Runs Execute on a Qt worker thread and lets it run functions on the thread that owns the context
 * object through Synchronize, cancel such waits through Terminate, and sleep in Pause until
 * Terminate. Terminate, Synchronize and Pause share m_mutex, which guards m_pending and the
 * exception stored by Run; each Synchronize request also has a lock of its own. TThreadDeleter
 * shows the order of ending: Terminate, then WaitFor, then delete.
 */
#include "platform/Thread.h"

#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <cassert>

namespace platform {

// Held through a shared pointer by both the waiting worker and the queued call, so it outlives
// whichever side ends first. "started" lets Terminate cancel only a call that has not begun, so a
// running call is always waited for.
struct TThread::SyncRequest {
    std::function<void()> fn;
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool cancelled = false;
    bool started = false;
    std::exception_ptr error;
};

class TThread::Worker : public QThread {
public:
    // The owner is not owned and must outlive the worker.
    explicit Worker(TThread *owner) : m_owner(owner) {}

protected:
    void run() override { m_owner->Run(); }

private:
    TThread *m_owner;
};

namespace {

QThread::Priority ToQt(TThreadPriority p) {
    switch (p) {
    case TThreadPriority::tpIdle: return QThread::IdlePriority;
    case TThreadPriority::tpLowest: return QThread::LowestPriority;
    case TThreadPriority::tpLower: return QThread::LowPriority;
    case TThreadPriority::tpNormal: return QThread::NormalPriority;
    case TThreadPriority::tpHigher: return QThread::HighPriority;
    case TThreadPriority::tpHighest: return QThread::HighestPriority;
    case TThreadPriority::tpTimeCritical: return QThread::TimeCriticalPriority;
    }
    // Reached only for a value outside the enumerators.
    return QThread::InheritPriority;
}

} // namespace

TThread::TThread(bool createSuspended)
    : m_worker(std::make_unique<Worker>(this)), m_context(std::make_unique<QObject>()) {
    if (!createSuspended)
        Start();
}

TThread::~TThread() {
    // Owners stop the thread first; as a last guard, never leave it running
    // against a half-destroyed object.
    if (m_worker->isRunning()) {
        Terminate();
        m_worker->wait();
    }
}

void TThread::Start() {
    // The exchange makes a second Start raise, even from another thread.
    if (m_started.exchange(true))
        throw EThread("Thread already started");
    m_worker->start(m_priority ? ToQt(*m_priority) : QThread::InheritPriority);
}

void TThread::Terminate() {
    // Set before taking m_mutex, so Synchronize's check under that lock either sees it or has
    // already published its request here.
    m_terminated.store(true);
    std::shared_ptr<SyncRequest> pending;
    {
        std::lock_guard lock(m_mutex);
        pending = m_pending;
    }
    if (pending) {
        std::lock_guard lock(pending->mutex);
        if (!pending->started) {
            pending->cancelled = true;
            pending->done.notify_all();
        }
    }
    // Having taken m_mutex above, a Pause that found no termination is already waiting when this
    // wakes it.
    m_wake.notify_all();
}

void TThread::WaitFor() {
    // A thread never started is not waited for.
    if (!m_started.load())
        return;
    // Waiting from the worker itself would never return.
    assert(QThread::currentThread() != m_worker.get());
    m_worker->wait();
}

void TThread::SetPriority(TThreadPriority priority) {
    // Kept for Start when the worker is not running yet.
    m_priority = priority;
    if (m_worker->isRunning())
        m_worker->setPriority(ToQt(priority));
}

std::exception_ptr TThread::FatalException() const {
    std::lock_guard lock(m_mutex);
    // Null while Execute has not raised.
    return m_fatal;
}

bool TThread::IsMainThread() {
    auto *app = QCoreApplication::instance();
    // False without an application object.
    return app && QThread::currentThread() == app->thread();
}

void TThread::Run() {
    try {
        Execute();
    } catch (...) {
        std::lock_guard lock(m_mutex);
        // Kept rather than let out of the Qt thread; m_finished is set in both cases.
        m_fatal = std::current_exception();
    }
    m_finished.store(true);
}

bool TThread::Synchronize(const std::function<void()> &fn) {
    // On the main thread the function runs at once and what it raises leaves directly.
    if (IsMainThread()) {
        fn();
        return true;
    }
    auto request = std::make_shared<SyncRequest>();
    request->fn = fn;
    {
        std::lock_guard lock(m_mutex);
        if (m_terminated.load())
            return false;
        m_pending = request;
    }
    // The context object lives on the main thread; if it is destroyed before
    // the call is taken, Qt drops the call.
    QMetaObject::invokeMethod(
        m_context.get(),
        [request] {
            {
                std::lock_guard lock(request->mutex);
                // Terminate cancelled it, and the worker may have stopped waiting.
                if (request->cancelled)
                    return;
                request->started = true;
            }
            std::exception_ptr error;
            try {
                request->fn();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(request->mutex);
            request->error = error;
            request->finished = true;
            request->done.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(request->mutex);
    m_waitingForMain.store(true);
    // Cancellation also ends the wait, so Terminate never leaves the worker stuck here.
    request->done.wait(lock, [&] { return request->finished || request->cancelled; });
    m_waitingForMain.store(false);
    const bool ran = request->finished;
    const std::exception_ptr error = request->error;
    lock.unlock();
    {
        std::lock_guard own(m_mutex);
        m_pending.reset();
    }
    if (error)
        std::rethrow_exception(error);
    // False when the call was cancelled or Synchronize was called after Terminate.
    return ran;
}

bool TThread::Pause(int ms) {
    std::unique_lock lock(m_mutex);
    // Set under the lock that Terminate takes before it wakes the pause.
    m_pausing.store(true);
    m_wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_terminated.load(); });
    m_pausing.store(false);
    // Pause(500) returns true after 500 ms, or false as soon as Terminate is called.
    return !m_terminated.load();
}

void TThreadDeleter::operator()(TThread *thread) const {
    if (!thread)
        return;
    // Terminate first wakes Pause and cancels a waiting Synchronize, so that WaitFor can return
    // before the delete.
    thread->Terminate();
    thread->WaitFor();
    delete thread;
}

} // namespace platform
