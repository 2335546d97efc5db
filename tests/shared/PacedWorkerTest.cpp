// The worker's pacing: a pass, then the pause; what follows a pass that
// raised is the derived class's choice; Terminate ends the pause at once.

#include "shared/PacedWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

class ScriptedWorker : public TPacedWorker {
public:
    ScriptedWorker(TAfterFailure afterFailure, int pauseMs) : m_afterFailure(afterFailure), m_pauseMs(pauseMs) {}
    ~ScriptedWorker() override {
        Terminate();
        WaitFor();
    }
    std::atomic<int> passes{0};

protected:
    bool Pass() override {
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
};

// Waits up to a second for the count of passes to reach n.
bool Reaches(const std::atomic<int> &passes, int n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (passes.load() < n && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return passes.load() >= n;
}

} // namespace

TEST(PacedWorker, AfterAFailedPassItStopsPausesOrGoesOnAtOnce) {
    using F = TPacedWorker::TAfterFailure;
    struct Case {
        F afterFailure;
        bool secondPassSoon;
        bool ends;
    };
    // The pause is a minute: a second pass within a second means no pause came first.
    for (const Case &k :
         {Case{F::NextPassAtOnce, true, false}, Case{F::PauseFirst, false, false}, Case{F::Stop, false, true}}) {
        ScriptedWorker worker(k.afterFailure, 60000);
        worker.Start();
        ASSERT_TRUE(Reaches(worker.passes, 1));
        EXPECT_EQ(Reaches(worker.passes, 2), k.secondPassSoon) << static_cast<int>(k.afterFailure);
        EXPECT_EQ(worker.Finished(), k.ends) << static_cast<int>(k.afterFailure);
    }
}

TEST(PacedWorker, TerminateEndsThePauseAtOnce) {
    ScriptedWorker worker(TPacedWorker::TAfterFailure::PauseFirst, 60000);
    worker.Start();
    ASSERT_TRUE(Reaches(worker.passes, 1));
    const auto start = std::chrono::steady_clock::now();
    worker.Terminate();
    worker.WaitFor();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(worker.passes.load(), 1);
}
