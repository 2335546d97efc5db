#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace platform;

namespace {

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

} // namespace
