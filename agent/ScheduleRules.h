#pragma once
// The agent's five schedule rules as plain decisions. A pass of the scheduler
// asks, for the rule chosen by `Cfg.Action`, whether a change of the wallpaper
// is due now and what follows once the change has been made:
//
//   0 at start   always a change; then the program ends
//   1 daily      the short dates of now and of the last change differ
//   2 hourly     the last change lies more than `hours` hours back
//   3 weekly     same weekday, another day of the month; then the program ends
//                (also when no change was due)
//   4 on connect online and a new connection still waits for its change;
//                afterwards the connection counts as served
//
// Any other value of the rule never changes anything.

#include "platform/DateTime.h"

#include <cstdint>

namespace schedule {

// The length of one hour in days, as the 15-digit decimal the programs have
// always used (not the exact 1/24).
inline constexpr double OneHour = 0.0416666666666667;

// The interval of the hourly rule is taken within what the settings dialog
// offers: a missing value reads 0, and 0 hours would change the wallpaper
// at every pass.
inline constexpr std::int32_t MinHours = 1;
inline constexpr std::int32_t MaxHours = 12;
std::int32_t ClampHours(std::int32_t hours);

enum TScheduleRule : std::int32_t { srOnStart = 0, srToday = 1, srOnTime = 2, srThisWeek = 3, srOnConnect = 4 };

bool ChangeDueToday(platform::TDateTime lastChange, platform::TDateTime now);
bool ChangeDueOnTime(std::int32_t hours, platform::TDateTime lastChange, platform::TDateTime now);
bool ChangeDueThisWeek(platform::TDateTime lastChange, platform::TDateTime now);
bool ChangeDueOnConnect(bool online, bool connectionPending);

struct TScheduleInput {
    std::int32_t rule = -1;
    std::int32_t hours = 0;
    platform::TDateTime lastChange = 0.0;
    platform::TDateTime now = 0.0;
    bool online = false;
    bool connectionPending = false;
};

struct TScheduleDecision {
    // Run the wallpaper job now.
    bool change = false;
    // Request the end of the program once the job has returned (or at once
    // when no job runs).
    bool endProgram = false;
    // The new connection has been served once the job has returned.
    bool connectionServed = false;

    bool operator==(const TScheduleDecision &) const = default;
};

TScheduleDecision DecideSchedule(const TScheduleInput &input);

} // namespace schedule
