#pragma once
// TPacedWorker: the shape of each program's worker thread. It only paces the
// work: one pass (whose steps the derived class runs on the main thread),
// then a pause, until it is told to stop; Terminate ends the pause at once.
// What a failed pass means is the derived class's: each program has its own.

#include "platform/Thread.h"

#include <atomic>

class TPacedWorker : public platform::TThread {
public:
    TPacedWorker() : platform::TThread(true) {}

    // What follows a pass that raised.
    enum class TAfterFailure { Stop, PauseFirst, NextPassAtOnce };

    // The pauses this worker has begun; each follows a pass that is over, so
    // a caller that sees the count grow knows the passes before it ended.
    int PausesBegun() const noexcept { return m_pausesBegun.load(); }

    // Tests: one pause for every worker of the process, in milliseconds; 0
    // gives each worker its own pause again.
    static void SetPauseMsForTesting(int ms);

protected:
    void Execute() final;

    // One pass; false when the thread was told to stop during it.
    virtual bool Pass() = 0;
    // Called, on this thread, after a pass raised.
    virtual TAfterFailure PassFailed() = 0;
    // The pause after each pass, in milliseconds.
    virtual int PassPauseMs() const = 0;

private:
    std::atomic<int> m_pausesBegun{0};
};
