#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

using namespace platform;

namespace {

// The kernel's number of the calling thread: unlike std::thread::id it is
// never given to a thread that starts after another one has ended.
long ThreadNumber() { return static_cast<long>(::syscall(SYS_gettid)); }

TEST(RunWhileProcessingEvents, TheApplicationThreadHandlesItsEventsWhileTheWorkRuns) {
    // The work ends only once an event of the application's thread was handled.
    std::mutex mutex;
    std::condition_variable handled;
    bool eventHandled = false;
    QTimer::singleShot(0, [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        eventHandled = true;
        handled.notify_one();
    });
    bool workSawTheEvent = false;
    std::thread::id workThread;
    RunWhileProcessingEvents([&] {
        workThread = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(mutex);
        workSawTheEvent = handled.wait_for(lock, std::chrono::seconds(20), [&] { return eventHandled; });
    });
    EXPECT_TRUE(workSawTheEvent);
    EXPECT_NE(workThread, std::this_thread::get_id());
}

TEST(RunWhileProcessingEvents, WhatTheWorkRaisesIsRaisedWithItsLastError) {
    SetLastError(ERROR_SUCCESS_CODE);
    try {
        RunWhileProcessingEvents([] { throw EFCreateError("Cannot create file", 10028); });
        ADD_FAILURE() << "nothing raised";
    } catch (const EFCreateError &e) {
        EXPECT_STREQ(e.what(), "Cannot create file");
    }
    EXPECT_EQ(GetLastError(), 10028);
}

TEST(RunWhileProcessingEvents, OnAnotherThreadTheWorkSimplyRuns) {
    std::thread::id caller, worker;
    std::thread other([&] {
        caller = std::this_thread::get_id();
        RunWhileProcessingEvents([&] { worker = std::this_thread::get_id(); });
    });
    other.join();
    EXPECT_EQ(caller, worker);
}

TEST(RunWhileProcessingEvents, OneCallAfterAnotherRunsOnTheSameKeptWorker) {
    // As the agent's recovery reads one missing picture after another.
    std::set<long> workers;
    for (int i = 0; i < 50; ++i)
        RunWhileProcessingEvents([&] { workers.insert(ThreadNumber()); });
    EXPECT_EQ(workers.size(), 1u) << "a thread was started for each call";
    EXPECT_EQ(workers.count(ThreadNumber()), 0u) << "the work ran on the application's thread";
}

TEST(RunWhileProcessingEvents, WorkStartedWhileAnotherRunsGetsAWorkerOfItsOwn) {
    // The first work ends only once the second, started from an event that
    // the application's thread handles while the first runs, has run.
    std::mutex mutex;
    std::condition_variable changed;
    bool secondRan = false;
    long first = 0, second = 0;
    QTimer::singleShot(0, [&] {
        RunWhileProcessingEvents([&] {
            const std::lock_guard<std::mutex> lock(mutex);
            second = ThreadNumber();
            secondRan = true;
            changed.notify_all();
        });
    });
    bool firstSawTheSecond = false;
    RunWhileProcessingEvents([&] {
        first = ThreadNumber();
        std::unique_lock<std::mutex> lock(mutex);
        firstSawTheSecond = changed.wait_for(lock, std::chrono::seconds(20), [&] { return secondRan; });
    });
    EXPECT_TRUE(firstSawTheSecond) << "the second work waited for the first one's worker";
    EXPECT_NE(first, second);
    // Both are kept: a later call runs on one of them.
    long later = 0;
    RunWhileProcessingEvents([&] { later = ThreadNumber(); });
    EXPECT_TRUE(later == first || later == second);
}

TEST(RunWhileProcessingEvents, AKeptWorkerStartsEachWorkWithoutTheLastErrorOfThePrevious) {
    RunWhileProcessingEvents([] { SetLastError(10028); });
    int seen = -1;
    RunWhileProcessingEvents([&] { seen = GetLastError(); });
    EXPECT_EQ(seen, ERROR_SUCCESS_CODE);
}

TEST(BlockingWork, WaitRaisesWhatTheWorkRaisedAndTheDestructorWaits) {
    std::atomic<bool> ended{false};
    {
        TBlockingWork work([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ended = true;
        });
    }
    EXPECT_TRUE(ended) << "the work was left running";
    TBlockingWork failing([] { throw EFOpenError("Cannot open file", ERROR_FILE_NOT_FOUND_CODE); });
    EXPECT_THROW(failing.Wait(), EFOpenError);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND_CODE);
}

} // namespace
