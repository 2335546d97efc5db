/*
 * Checks the date-time value, a count of days from 30/12/1899 with the time of day as its
 * fraction. It is tested against known dates, round trips through dd/mm/yyyy hh:mm:ss text,
 * rejected texts, and the replaceable clock behind Now and Date.
 */
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(DateTime, CountsDaysFrom1899) {
    EXPECT_DOUBLE_EQ(EncodeDateTime({1899, 12, 30}), 0.0);
    // 01/01/1900 is two days after the zero date, and noon adds 0.5, so 01/01/2000 12:00 is
    // 36526.5.
    EXPECT_DOUBLE_EQ(EncodeDateTime({1900, 1, 1}), 2.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime({2000, 1, 1, 12}), 36526.5);
    EXPECT_EQ(DayOfWeek(EncodeDateTime({2026, 12, 14})), 2); // a Monday
}

TEST(DateTime, TextRoundTrip) {
    // Each text is already in the form DateTimeToStr writes, so converting back must give it
    // exactly; the last one is one second after midnight of day 1.
    const char *texts[] = {"14/12/2026 17:45:09", "01/01/2000", "29/02/2024 23:59:59", "31/12/1899 00:00:01"};
    for (const char *text : texts)
        EXPECT_EQ(DateTimeToStr(StrToDateTime(text)), text);
}

TEST(DateTime, MidnightIsDateAlone) {
    EXPECT_EQ(DateTimeToStr(EncodeDateTime({2026, 3, 5})), "05/03/2026");
    EXPECT_EQ(DateTimeToStr(EncodeDateTime({2026, 3, 5, 0, 0, 1})), "05/03/2026 00:00:01");
    EXPECT_DOUBLE_EQ(StrToDateTime("05/03/2026"), EncodeDateTime({2026, 3, 5}));
}

TEST(DateTime, ValueRoundTripKeepsTheSecond) {
    const TDateTime value = EncodeDateTime({2031, 7, 9, 8, 7, 6});
    // Near rather than equal, because the text holds whole seconds and the double read back may
    // differ in its last bits.
    EXPECT_NEAR(StrToDateTime(DateTimeToStr(value)), value, 1e-9);
    const DateParts p = DecodeDateTime(value);
    EXPECT_EQ(p.year, 2031);
    EXPECT_EQ(p.month, 7);
    EXPECT_EQ(p.day, 9);
    EXPECT_EQ(p.hour, 8);
    EXPECT_EQ(p.minute, 7);
    EXPECT_EQ(p.second, 6);
}

TEST(DateTime, BadTextRaises) {
    // A date-time that has a time needs its seconds, so "14/12/2026 10:00" fails even though
    // StrToTime alone accepts hh:mm.
    for (const char *text : {"", "31/02/2026", "2026-12-14", "14/12/2026 25:00:00", "14/12/2026 10:00", "14/12/2026x"})
        EXPECT_THROW(StrToDateTime(text), EConvertError) << text;
}

TEST(DateTime, ClockSeamDrivesNowAndDate) {
    // A millisecond before midnight, so Date() must truncate to 28 February rather than round up
    // to 1 March.
    const TDateTime fixed = EncodeDateTime({2026, 2, 28, 23, 59, 59, 999});
    SetClockForTesting([fixed] { return fixed; });
    EXPECT_DOUBLE_EQ(Now(), fixed);
    EXPECT_DOUBLE_EQ(Date(), EncodeDateTime({2026, 2, 28}));
    // Puts the system clock back; without this, later tests would still see the fixed time.
    SetClockForTesting(nullptr);
    // The system clock again: a date of this century, not the fixed one.
    EXPECT_GT(Now(), EncodeDateTime({2020, 1, 1}));
    EXPECT_NE(Now(), fixed);
}

TEST(DateTime, ShortDateHasNoTime) {
    const struct {
        DateParts parts;
        const char *text;
    } cases[] = {
        {{2026, 3, 5}, "05/03/2026"},
        {{2026, 3, 5, 23, 59, 59, 999}, "05/03/2026"},
        {{1899, 12, 30}, "30/12/1899"},
        {{2024, 2, 29, 12}, "29/02/2024"},
    };
    // DateToStr drops the time even at 23:59:59.999; nothing rounds up to the next day.
    for (const auto &k : cases)
        EXPECT_EQ(DateToStr(EncodeDateTime(k.parts)), k.text) << k.text;
}
