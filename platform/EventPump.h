#pragma once
// Lets the main thread handle its pending window events while a blocking
// network call waits (the anti-freeze of the original programs). On any other
// thread, or without an application object, it does nothing.

namespace platform {

// Processes the pending events once when called on the application's thread.
void ProcessPendingEvents();

// The longest a blocking network call may go without processing events.
constexpr int kEventPumpIntervalMs = 50;

} // namespace platform
