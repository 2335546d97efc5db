#include "shared/PacedWorker.h"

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
        if (pause && !Pause(PassPauseMs()))
            return;
    }
}
