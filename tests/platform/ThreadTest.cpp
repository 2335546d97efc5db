#include "platform/Thread.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A worker whose body is given by the test.
class LambdaThread : public TThread {
public:
    explicit LambdaThread(std::function<void(LambdaThread &)> body) : TThread(true), m_body(std::move(body)) {}
    bool Sync(const std::function<void()> &fn) { return Synchronize(fn); }
    bool Sleep(int ms) { return Pause(ms); }

protected:
    void Execute() override { m_body(*this); }

private:
    std::function<void(LambdaThread &)> m_body;
};

// Processes events until pred holds or the time is up.
bool PumpUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = 30000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Waits, without processing events, until pred holds or the time is up.
bool WaitUntil(const std::function<bool()> &pred, std::chrono::milliseconds limit = 30000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

TEST(Thread, SynchronizeRunsOnMainThreadInsideNestedLoop) {
    std::atomic<bool> ran{false};
    std::atomic<bool> onMain{false};
    std::atomic<int> depthSeen{-1};
    std::atomic<int> depth{0};
    QEventLoop *nested = nullptr;

    TThreadPtr<LambdaThread> worker(new LambdaThread([&](LambdaThread &self) {
        // Wait until the main thread sits in its nested loop, as in a modal box.
        while (depth == 0 && !self.Terminated())
            std::this_thread::sleep_for(1ms);
        self.Sync([&] {
            onMain = TThread::IsMainThread();
            depthSeen = depth.load();
            ran = true;
            nested->quit();
        });
    }));

    QEventLoop loop;
    nested = &loop;
    QTimer::singleShot(0, [&] { worker->Start(); });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit); // a safety net only
    depth = 1;
    loop.exec();
    depth = 0;

    EXPECT_TRUE(ran);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(depthSeen, 1);
    worker.reset();
}

TEST(Thread, SynchronizeRaisesTheCallsExceptionInTheWorker) {
    std::atomic<bool> caught{false};
    TThreadPtr<LambdaThread> worker(new LambdaThread([&](LambdaThread &self) {
        try {
            self.Sync([] { throw EConvertError("bad"); });
        } catch (const EConvertError &e) {
            caught = std::string(e.what()) == "bad";
        }
    }));
    worker->Start();
    ASSERT_TRUE(PumpUntil([&] { return worker->Finished(); }));
    EXPECT_TRUE(caught);
}

TEST(Thread, ShutdownWithPendingSynchronizeNeitherBlocksNorRunsTheCall) {
    std::atomic<bool> waiting{false};
    std::atomic<bool> ran{false};
    std::atomic<int> result{-1};
    auto *raw = new LambdaThread([&](LambdaThread &self) {
        waiting = true;
        result = self.Sync([&] { ran = true; }) ? 1 : 0;
    });
    TThreadPtr<LambdaThread> worker(raw);
    worker->Start();
    // The main thread processes no events: the worker's call stays queued.
    ASSERT_TRUE(WaitUntil([&] { return raw->WaitingForMainThread(); }));
    ASSERT_TRUE(waiting);

    worker.reset(); // returns only once the worker has ended
    EXPECT_EQ(result, 0) << "the cancelled call reports that it did not run";

    // The queued call is dropped when the main thread gets to it.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(ran);
}

TEST(Thread, TerminateEndsAPauseUnderWay) {
    // A pause of ten minutes: a worker that ends within the deadline below was
    // woken by Terminate, not by the end of its pause.
    std::atomic<bool> pauseResult{true};
    TThreadPtr<LambdaThread> worker(new LambdaThread([&](LambdaThread &self) { pauseResult = self.Sleep(600000); }));
    worker->Start();
    ASSERT_TRUE(WaitUntil([&] { return worker->Pausing(); }));
    worker->Terminate();
    EXPECT_TRUE(WaitUntil([&] { return worker->Finished(); }, 60s));
    worker->WaitFor();
    EXPECT_FALSE(pauseResult);
    EXPECT_FALSE(worker->Pausing());
}

TEST(Thread, ExceptionEscapingExecuteIsKept) {
    TThreadPtr<LambdaThread> worker(new LambdaThread([](LambdaThread &) { throw EThread("boom"); }));
    worker->SetPriority(TThreadPriority::tpLowest);
    worker->Start();
    worker->WaitFor();
    ASSERT_TRUE(worker->FatalException());
    EXPECT_THROW(std::rethrow_exception(worker->FatalException()), EThread);
    EXPECT_THROW(worker->Start(), EThread); // a thread starts once
}
