#pragma once
// The main window's state byte, the same in both programs: a settings refresh,
// a wallpaper job, or nothing under way. A job, refresh or preview that finds
// the window not idle refuses to start; the worker threads read the byte
// without a lock.

#include <cstdint>

enum : std::uint8_t { stRefreshing = 0, stJobRunning = 1, stIdle = 2 };
