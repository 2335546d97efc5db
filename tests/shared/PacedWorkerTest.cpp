// The worker's pacing: a pass, then the pause; what follows a pass that
// raised is the derived class's choice; Terminate ends the pause.

#include "shared/PacedWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class ScriptedWorker : public TPacedWorker {
public:
    ScriptedWorker(TAfterFailure afterFailure, int pauseMs) : m_afterFailure(afterFailure), m_pauseMs(pauseMs) {}
    ~ScriptedWorker() override {
        Terminate();
        WaitFor();
    }
    std::atomic<int> passes{0};

    // How many pauses had begun when each pass started.
    std::vector<int> PausesBeforeEachPass() const {
        std::lock_guard lock(m_mutex);
        return m_pausesBefore;
    }

protected:
    bool Pass() override {
        {
            std::lock_guard lock(m_mutex);
            m_pausesBefore.push_back(PausesBegun());
        }
        // The first pass fails; the later ones succeed.
        if (++passes == 1)
            throw std::runtime_error("step failed");
        return true;
    }
    TAfterFailure PassFailed() override { return m_afterFailure; }
    int PassPauseMs() const override { return m_pauseMs; }

private:
    TAfterFailure m_afterFailure;
    int m_pauseMs;
    mutable std::mutex m_mutex;
    std::vector<int> m_pausesBefore;
};

// Waits until pred holds or half a minute has gone.
bool WaitUntil(const std::function<bool()> &pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(PacedWorker, AfterAFailedPassItGoesOnAtOnce) {
    ScriptedWorker worker(TPacedWorker::TAfterFailure::NextPassAtOnce, 600000);
    worker.Start();
    ASSERT_TRUE(WaitUntil([&] { return worker.passes >= 2; }));
    EXPECT_EQ(worker.PausesBeforeEachPass(), (std::vector<int>{0, 0})) << "no pause between the two passes";
    // After the successful pass comes the pause.
    EXPECT_TRUE(WaitUntil([&] { return worker.Pausing(); }));
    EXPECT_EQ(worker.PausesBegun(), 1);
}

TEST(PacedWorker, AfterAFailedPassItPausesFirstAndTerminateEndsThatPause) {
    // A pause of ten minutes: a worker that ends within the deadline was woken
    // by Terminate.
    ScriptedWorker worker(TPacedWorker::TAfterFailure::PauseFirst, 600000);
    worker.Start();
    ASSERT_TRUE(WaitUntil([&] { return worker.Pausing(); }));
    EXPECT_EQ(worker.passes.load(), 1);
    EXPECT_EQ(worker.PausesBegun(), 1);
    worker.Terminate();
    EXPECT_TRUE(WaitUntil([&] { return worker.Finished(); }));
    EXPECT_EQ(worker.passes.load(), 1) << "no pass after Terminate";
}

TEST(PacedWorker, AfterAFailedPassItStops) {
    ScriptedWorker worker(TPacedWorker::TAfterFailure::Stop, 600000);
    worker.Start();
    ASSERT_TRUE(WaitUntil([&] { return worker.Finished(); }));
    EXPECT_EQ(worker.passes.load(), 1);
    EXPECT_EQ(worker.PausesBegun(), 0);
}

TEST(PacedWorker, ThePauseForTestingStandsForEveryWorkersOwn) {
    // The worker's own pause is ten minutes; with the test pause of 1 ms the
    // passes follow each other.
    TPacedWorker::SetPauseMsForTesting(1);
    ScriptedWorker worker(TPacedWorker::TAfterFailure::PauseFirst, 600000);
    worker.Start();
    const bool passesGoOn = WaitUntil([&] { return worker.passes >= 3; });
    TPacedWorker::SetPauseMsForTesting(0);
    EXPECT_TRUE(passesGoOn);
    EXPECT_GE(worker.PausesBegun(), 2);
}
