/*
 * Turns a rule, the interval, the time of the last change, now and the connection state into a
 * decision, and reads or writes nothing else.
 */
#include "agent/ScheduleRules.h"

#include <algorithm>

namespace schedule {

// For example, 0 becomes 1 and 24 becomes 12.
std::int32_t ClampHours(std::int32_t hours) { return std::clamp(hours, MinHours, MaxHours); }

bool ChangeDueToday(platform::TDateTime lastChange, platform::TDateTime now) {
    // Only inequality of the date texts counts, so a clock set back to an
    // earlier day gives a change too.
    return platform::DateToStr(now) != platform::DateToStr(lastChange);
}

bool ChangeDueOnTime(std::int32_t hours, platform::TDateTime lastChange, platform::TDateTime now) {
    // For example, 3 hours after 100.0 puts the due time at about 100.125. The comparison is
    // strict, so a pass exactly at the due time changes nothing.
    const long double due =
        static_cast<long double>(lastChange) + static_cast<long double>(ClampHours(hours)) * OneHour;
    return due < static_cast<long double>(now);
}

bool ChangeDueThisWeek(platform::TDateTime lastChange, platform::TDateTime now) {
    const platform::DateParts last = platform::DecodeDateTime(lastChange);
    const platform::DateParts today = platform::DecodeDateTime(now);
    // The day number ignores the month: 1 February to 1 March of a common year is 28 days, with
    // the same weekday and the same day number, so no change is due.
    return last.day != today.day && platform::DayOfWeek(lastChange) == platform::DayOfWeek(now);
}

bool ChangeDueOnConnect(bool online, bool connectionPending) { return online && connectionPending; }

TScheduleDecision DecideSchedule(const TScheduleInput &in) {
    TScheduleDecision d;
    switch (in.rule) {
    case srOnStart:
        d.change = true;
        d.endProgram = true;
        break;
    case srToday: d.change = ChangeDueToday(in.lastChange, in.now); break;
    case srOnTime: d.change = ChangeDueOnTime(in.hours, in.lastChange, in.now); break;
    case srThisWeek:
        d.change = ChangeDueThisWeek(in.lastChange, in.now);
        d.endProgram = true;
        break;
    case srOnConnect:
        d.change = ChangeDueOnConnect(in.online, in.connectionPending);
        // Only a connection that got its change is marked served.
        d.connectionServed = d.change;
        break;
    default: break;
    }
    return d;
}

} // namespace schedule
