#pragma once
// Runs the application's event loop for a test that waits for the code under
// test to end it (a program asked to end). Should that never come, the loop
// is ended after the deadline, so that the test goes on and reports it.

#include "platform/gui/Application.h"

#include <QObject>
#include <QTimer>

namespace testing_support {

// True when the code under test ended the loop, false when the deadline did.
inline bool RunLoopUntilEnded(int deadlineMs) {
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    QObject::connect(&safetyNet, &QTimer::timeout, [] { platform::Application()->Terminate(); });
    safetyNet.start(deadlineMs);
    platform::Application()->Run();
    return safetyNet.isActive();
}

} // namespace testing_support
