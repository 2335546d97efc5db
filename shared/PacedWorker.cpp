/*
 * Loops one pass and then one pause until the thread is terminated; a pass that raises goes to
 * PassFailed, whose answer stops the thread, pauses first or skips the pause.
 */
#include "shared/PacedWorker.h"

namespace {
std::atomic<int> g_pauseMsForTesting{0};
}

void TPacedWorker::SetPauseMsForTesting(int ms) { g_pauseMsForTesting = ms > 0 ? ms : 0; }

void TPacedWorker::Execute() {
    while (!Terminated()) {
        bool pause = true;
        try {
            if (!Pass())
                return;
        } catch (...) {
            const TAfterFailure next = PassFailed();
            if (next == TAfterFailure::Stop)
                return;
            pause = next == TAfterFailure::PauseFirst;
        }
        if (!pause)
            continue;
        const int forTesting = g_pauseMsForTesting.load();
        ++m_pausesBegun;
        // A false Pause ends Execute at once, without checking Terminated again.
        if (!Pause(forTesting > 0 ? forTesting : PassPauseMs()))
            return;
    }
}
