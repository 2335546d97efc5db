/*
 * Tests the scheduling rules that decide whether the wallpaper changes on a pass. Each test keeps
 * a table of cases and checks the single rule function against DecideSchedule. DecideSchedule
 * takes a TScheduleInput (rule, hours, last change, now, online, pending) and returns a
 * TScheduleDecision (change, end of the program, connection served). The last test replays a run
 * of passes to show that the on-connect rule changes once per new connection.
 */
#include "agent/ScheduleRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace schedule;
using platform::DateParts;
using platform::EncodeDateTime;
using platform::TDateTime;

namespace {

// Takes calendar parts, and the milliseconds let the hourly cases step one millisecond past a
// boundary.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDateTime(DateParts{y, mo, d, h, mi, s, ms});
}

} // namespace

TEST(ScheduleRules, HourlyRuleTable) {
    // The last change was at 10:00, so with 3 hours the change is due only strictly after
    // 13:00:00.000: 13:00:00.000 gives false and 13:00:00.001 gives true.
    const TDateTime ten = At(2026, 12, 14, 10);
    const struct {
        const char *what;
        std::int32_t hours;
        TDateTime now;
        bool change;
    } cases[] = {
        {"3 h, exactly at 13:00:00.000", 3, At(2026, 12, 14, 13), false},
        {"3 h, at 13:00:00.001", 3, At(2026, 12, 14, 13, 0, 0, 1), true},
        {"3 h, at 12:59:59.999", 3, At(2026, 12, 14, 12, 59, 59, 999), false},
        {"12 h, next day 22:00:00.001", 12, At(2026, 12, 14, 22, 0, 0, 1), true},
        {"12 h, at 21:59", 12, At(2026, 12, 14, 21, 59), false},
        // Out of the dialog's range: taken as 1 hour or 12 hours.
        {"0 h, a second later", 0, At(2026, 12, 14, 10, 0, 1), false},
        {"0 h, 11:00:00.001", 0, At(2026, 12, 14, 11, 0, 0, 1), true},
        {"-1 h, at 10:30", -1, At(2026, 12, 14, 10, 30), false},
        {"INT_MIN h, at 10:59:59", INT_MIN, At(2026, 12, 14, 10, 59, 59), false},
        {"INT_MIN h, at 11:00:01", INT_MIN, At(2026, 12, 14, 11, 0, 1), true},
        {"INT_MAX h, at 22:00:01", INT_MAX, At(2026, 12, 14, 22, 0, 1), true},
        {"100 h, at 22:00:01", 100, At(2026, 12, 14, 22, 0, 1), true},
        {"clock set back", 3, At(2026, 12, 13, 10), false},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(ChangeDueOnTime(k.hours, ten, k.now), k.change) << k.what;
        // Online and pending are both true here, to show that the hourly rule ignores them and
        // never ends the program or serves a connection.
        const TScheduleDecision d = DecideSchedule({srOnTime, k.hours, ten, k.now, true, true});
        EXPECT_EQ(d, (TScheduleDecision{k.change, false, false})) << k.what;
    }
}

TEST(ScheduleRules, HourlyRuleUsesTheFifteenDigitHour) {
    // OneHour is the 15-digit decimal literal, not 1/24, and both facts are pinned because the
    // hourly boundaries above depend on that exact value.
    EXPECT_EQ(OneHour, 0.0416666666666667);
    EXPECT_NE(OneHour, 1.0 / 24.0);
    const struct {
        std::int32_t in, out;
    } clamps[] = {{0, 1}, {-1, 1}, {INT_MIN, 1}, {1, 1}, {7, 7}, {12, 12}, {13, 12}, {INT_MAX, 12}};
    for (const auto &k : clamps)
        EXPECT_EQ(ClampHours(k.in), k.out) << k.in;
}

// The daily rule changes whenever the calendar date differs, in either direction. A clock set back
// a day changes, the same date set back an hour does not, and a last change of 0.0 (the epoch)
// always differs.
TEST(ScheduleRules, DailyRuleComparesDateTexts) {
    const struct {
        const char *what;
        TDateTime last, now;
        bool change;
    } cases[] = {
        {"23:59 yesterday, 00:00:01 today", At(2026, 12, 13, 23, 59), At(2026, 12, 14, 0, 0, 1), true},
        {"00:00 today, 23:59:59 today", At(2026, 12, 14), At(2026, 12, 14, 23, 59, 59), false},
        {"clock set back a day", At(2026, 12, 14, 8), At(2026, 12, 13, 9), true},
        {"same day, clock set back an hour", At(2026, 12, 14, 9), At(2026, 12, 14, 8), false},
        {"never changed (the epoch)", 0.0, At(2026, 12, 14, 8), true},
        {"a year later, same day and month", At(2025, 12, 14, 8), At(2026, 12, 14, 8), true},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(ChangeDueToday(k.last, k.now), k.change) << k.what;
        // The rule is given as offline and not pending, to show that the daily rule does not
        // depend on the connection flags.
        EXPECT_EQ(DecideSchedule({srToday, 3, k.last, k.now, false, false}),
                  (TScheduleDecision{k.change, false, false}))
            << k.what;
    }
}

// The weekly rule is due when the weekday is the same as the last change's and the day of the
// month differs. So Monday the 8th and the 15th change, while Monday the 1st of March, the same
// day of the month, does not.
TEST(ScheduleRules, WeeklyRuleSameWeekdayOtherDayOfTheMonth) {
    // 2027-02-01 is a Monday; 2027-03-01 is a Monday too.
    const TDateTime monday1st = At(2027, 2, 1, 9);
    const struct {
        const char *what;
        TDateTime now;
        bool change;
    } cases[] = {
        {"Monday the 8th", At(2027, 2, 8, 7), true},
        {"Tuesday the 9th", At(2027, 2, 9, 7), false},
        {"Monday the 1st of a later month", At(2027, 3, 1, 7), false},
        {"the same Monday, later", At(2027, 2, 1, 18), false},
        {"Monday the 15th", At(2027, 2, 15, 7), true},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(ChangeDueThisWeek(monday1st, k.now), k.change) << k.what;
        // The weekly rule ends the program after its check, change or not.
        EXPECT_EQ(DecideSchedule({srThisWeek, 3, monday1st, k.now, true, true}),
                  (TScheduleDecision{k.change, true, false}))
            << k.what;
    }
}

// The start rule changes and ends the program whether online or not. The on-connect rule changes
// only when online and pending, and then reports the connection as served. Unknown rule numbers do
// nothing.
TEST(ScheduleRules, RuleTable) {
    const TDateTime now = At(2026, 12, 14, 12);
    const struct {
        const char *what;
        TScheduleInput in;
        TScheduleDecision out;
    } cases[] = {
        {"at start, offline", {srOnStart, 3, now, now, false, false}, {true, true, false}},
        {"at start, online", {srOnStart, 3, now, now, true, true}, {true, true, false}},
        {"on connect, online and pending", {srOnConnect, 3, now, now, true, true}, {true, false, true}},
        {"on connect, online, served", {srOnConnect, 3, now, now, true, false}, {false, false, false}},
        {"on connect, offline and pending", {srOnConnect, 3, now, now, false, true}, {false, false, false}},
        {"rule 5", {5, 3, 0.0, now, true, true}, {false, false, false}},
        {"rule -1", {-1, 3, 0.0, now, true, true}, {false, false, false}},
        {"rule INT_MIN", {INT_MIN, 3, 0.0, now, true, true}, {false, false, false}},
    };
    for (const auto &k : cases)
        EXPECT_EQ(DecideSchedule(k.in), k.out) << k.what;
}

TEST(ScheduleRules, OnConnectMakesOneChangePerNewConnection) {
    // A simulated run of passes with the flags as the connection check, the
    // settings refresh and the rule leave them: the check clears the pending
    // flag while online and sets it while offline; a pass whose refresh ran
    // sets it to the refresh's result; the rule clears it after its change.
    struct Pass {
        bool online;
        bool refreshSucceeds;
    };
    const Pass passes[] = {
        {true, true},                   // started online: one change
        {true, true},                   // still online: nothing
        {false, false},                 // dropped
        {true, false},                  // back, refresh fails: no change
        {true, false},                  // fails again: no change
        {true, true},                   // refresh succeeds: one change
        {true, true},                   // nothing
        {false, false}, {false, false}, // offline for two passes
        {true, true},                   // back: one change
    };
    // Holds one expected change count for each entry of passes, indexed by i.
    const int changesWanted[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 1};
    bool pending = true; // set by the start-up
    bool refreshed = false;
    int i = 0;
    for (const Pass &p : passes) {
        // The connection check sets pending while offline and clears it while online.
        pending = !p.online;
        // Going offline forgets the refresh, so the next connection must refresh again before it
        // can change.
        if (!p.online)
            refreshed = false;
        // A pass whose refresh ran sets pending to the refresh's result. In pass 0 the refresh
        // succeeds, pending becomes true and there is one change. In pass 1 refreshed is already
        // true, so pending stays false.
        if (p.online && !refreshed) {
            refreshed = p.refreshSucceeds;
            pending = refreshed;
        }
        const TScheduleDecision d = DecideSchedule({srOnConnect, 3, 0.0, 1.0, p.online, pending});
        EXPECT_EQ(d.change ? 1 : 0, changesWanted[i]) << "pass " << i;
        // The rule clears pending once it has served the connection, so later passes on the same
        // connection make no change.
        if (d.connectionServed)
            pending = false;
        ++i;
    }
}
