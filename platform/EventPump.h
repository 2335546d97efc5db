#pragma once
// Lets the main thread handle its pending window events while a blocking
// network call waits, so that the windows keep repainting and a Cancel can be
// clicked. On any other thread, or without an application object, it does
// nothing.

#include <functional>

namespace platform {

// Processes the pending events once when called on the application's thread.
void ProcessPendingEvents();

// The longest a blocking network call may go without processing events.
constexpr int kEventPumpIntervalMs = 50;

// Runs work that blocks for long (a large file written with its sync) on a
// thread of its own while the application's thread goes on processing its
// events, at least once and then every few milliseconds, until the work has
// ended; what the work raises is raised here. On any other thread, or
// without an application object, the work simply runs.
void RunWhileProcessingEvents(const std::function<void()> &work);

} // namespace platform
