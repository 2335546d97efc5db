#pragma once
// TSpyConnection: the console's connection watcher, its only worker thread.
// Each pass, while the console is idle, it has the connection checked and
// shown, runs one settings refresh per online period and, offline, empties
// the Themes menu and brings back the image list; then it pauses (5000 ms).
// Everything but reading the state bytes runs on the main thread through
// Synchronize. Terminate ends it before its next pass; a synchronised call
// that the main thread has not taken yet is dropped.

#include "shared/PacedWorker.h"

class TConsole;

class TSpyConnection : public TPacedWorker {
public:
    explicit TSpyConnection(TConsole &console);

protected:
    bool Pass() override;
    TAfterFailure PassFailed() override;
    int PassPauseMs() const override { return 5000; }

private:
    TConsole &m_console;
};
