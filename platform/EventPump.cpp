#include "platform/EventPump.h"

#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace platform {

namespace {

bool OnApplicationThread() {
    auto *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// How long the application's thread waits for the work between two rounds of events.
constexpr auto kWorkPollInterval = std::chrono::milliseconds(10);

} // namespace

void ProcessPendingEvents() {
    if (!OnApplicationThread())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RunWhileProcessingEvents(const std::function<void()> &work) {
    if (!OnApplicationThread()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
    int lastError = ERROR_SUCCESS_CODE;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
            lastError = GetLastError();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_one();
    });
    for (;;) {
        ProcessPendingEvents();
        std::unique_lock<std::mutex> lock(mutex);
        if (ended.wait_for(lock, kWorkPollInterval, [&] { return done; }))
            break;
    }
    worker.join();
    if (error) {
        // The last error is the thread's own: the worker's goes with its error.
        SetLastError(lastError);
        std::rethrow_exception(error);
    }
}

} // namespace platform
