#include "platform/EventPump.h"

#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace {

bool OnApplicationThread() {
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// How long the application's thread waits for the work between two rounds of events.
constexpr auto kWorkPollInterval = std::chrono::milliseconds(10);

// How long a worker is kept without work.
constexpr auto kIdleWorker = std::chrono::seconds(60);

// The kept workers. A worker that has done its work joins the idle ones
// before the work's end is told, so the next work of the same caller always
// finds it there; a work started while every worker is busy gets a new one.
// Works wait for works started later only through the events that the
// application's thread processes meanwhile, never for a worker.
class TWorkers {
public:
    void Start(std::function<void()> work, std::function<void()> ended) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            Worker *worker = m_idle.back();
            m_idle.pop_back();
            worker->work = std::move(work);
            worker->ended = std::move(ended);
            worker->wake.notify_one();
            return;
        }
        auto *worker = new Worker;
        worker->work = std::move(work);
        worker->ended = std::move(ended);
        std::thread([this, worker] { Run(worker); }).detach();
    }

private:
    struct Worker {
        std::condition_variable wake;
        std::function<void()> work;  // what to do next; empty while idle
        std::function<void()> ended; // tells the work's end
    };

    void Run(Worker *worker) {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            std::function<void()> work = std::move(worker->work);
            std::function<void()> ended = std::move(worker->ended);
            worker->work = nullptr;
            worker->ended = nullptr;
            lock.unlock();
            work();
            // What the work holds goes before its end is told.
            work = nullptr;
            lock.lock();
            m_idle.push_back(worker);
            lock.unlock();
            ended();
            ended = nullptr;
            lock.lock();
            if (!worker->wake.wait_for(lock, kIdleWorker, [&] { return static_cast<bool>(worker->work); })) {
                // Not taken meanwhile: it is still among the idle ones.
                m_idle.erase(std::find(m_idle.begin(), m_idle.end(), worker));
                lock.unlock();
                delete worker;
                return;
            }
        }
    }

    std::mutex m_mutex;
    std::vector<Worker *> m_idle;
};

TWorkers &Workers() {
    // Made once and never destroyed: idle workers may still wait on it while
    // the program ends.
    static TWorkers *const workers = new TWorkers;
    return *workers;
}

} // namespace

struct TBlockingWork::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
    int lastError = ERROR_SUCCESS_CODE;
};

TBlockingWork::TBlockingWork(std::function<void()> work) : m_state(std::make_shared<State>()) {
    Workers().Start(
        [state = m_state, work = std::move(work)] {
            // A kept worker carries the last error of its previous work.
            SetLastError(ERROR_SUCCESS_CODE);
            try {
                work();
            } catch (...) {
                state->error = std::current_exception();
                state->lastError = GetLastError();
            }
        },
        [state = m_state] {
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->done = true;
            state->ended.notify_all();
        });
}

TBlockingWork::~TBlockingWork() {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->ended.wait(lock, [&] { return m_state->done; });
}

bool TBlockingWork::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->ended.wait_for(lock, timeout, [&] { return m_state->done; });
}

void TBlockingWork::Wait() {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    m_state->ended.wait(lock, [&] { return m_state->done; });
    if (m_state->error) {
        // The last error is the thread's own: the worker's goes with its error.
        SetLastError(m_state->lastError);
        std::rethrow_exception(m_state->error);
    }
}

void ProcessPendingEvents(TUserInput input) {
    if (!OnApplicationThread())
        return;
    QCoreApplication::processEvents(input == TUserInput::Deferred ? QEventLoop::ExcludeUserInputEvents
                                                                  : QEventLoop::AllEvents);
}

void RunWhileProcessingEvents(const std::function<void()> &work, TUserInput input) {
    if (!OnApplicationThread()) {
        work();
        return;
    }
    TBlockingWork running(work);
    do
        ProcessPendingEvents(input);
    while (!running.WaitFor(kWorkPollInterval));
    running.Wait();
}

} // namespace platform
