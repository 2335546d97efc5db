/*
 * Converts between calendar parts and day counts since 1899-12-30, and formats and parses their
 * fixed text form. The conversions go through whole days since 1970, with kEpochOffset moving that
 * origin to 1899-12-30. Now reads either the system clock or a clock installed by a test, which is
 * shared under a mutex.
 */
#include "platform/DateTime.h"

#include "platform/Exceptions.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

namespace platform {

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long long DaysFromCivil(int y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of the year, so the month offset
    // below needs no leap test. 1970-01-01 gives 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int &y, int &m, int &d) {
    // The inverse of DaysFromCivil. The era floor division keeps negative day counts correct.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// 1899-12-30 lies 25569 days before 1970-01-01, so this is -25569.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30); // days of 1899-12-30 since 1970

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

} // namespace

TDateTime EncodeDateTime(const DateParts &p) {
    // Every part is checked, including the day against its month's length, so 29/02/1900 is
    // refused while 29/02/2000 passes.
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
        p.second < 0 || p.second > 59 || p.millisecond < 0 || p.millisecond > 999)
        throw EConvertError("Invalid argument to date encode");
    // 31/12/1899 12:00 gives days 1 and ms 43200000, which encode as 1.5.
    const double days = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) - kEpochOffset);
    const double ms = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.millisecond;
    // Before the epoch the fraction counts forwards from the whole day (-1.25 is
    // 29/12/1899 06:00), the encoding of the stored date values.
    return days >= 0 ? days + ms / kMsPerDay : days - ms / kMsPerDay;
}

DateParts DecodeDateTime(TDateTime value) {
    DateParts p;
    // The whole part is truncated toward zero and the time is read from the size of the fraction.
    // This matches the encoding before the epoch: -1.25 gives whole -1 and 21600000 ms, which is
    // 29/12/1899 06:00.
    double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    // Rounding can reach a full day, as with 0.9999999999. The carry then moves to the next day
    // away from zero, at 00:00.
    if (ms >= 86400000LL) {
        ms -= 86400000LL;
        whole += value >= 0 ? 1 : -1;
    }
    CivilFromDays(static_cast<long long>(whole) + kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.millisecond = static_cast<int>(ms % 1000);
    return p;
}

namespace {

std::mutex g_clockMutex;
std::function<TDateTime()> g_clock;

TDateTime SystemNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The milliseconds come from the epoch count, because the broken-down local time has none.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, static_cast<int>(ms)});
}

} // namespace

TDateTime Now() {
    // The clock is copied under the lock and called after it is released. A clock that calls
    // SetClockForTesting therefore does not deadlock, and a slow clock does not block other
    // threads.
    std::function<TDateTime()> clock;
    {
        std::lock_guard lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : SystemNow();
}

void SetClockForTesting(std::function<TDateTime()> clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

// Truncation keeps the whole day of a time before the epoch as well, so -1.25 gives -1.
TDateTime Date() { return std::trunc(Now()); }

int DayOfWeek(TDateTime value) {
    const long long days = static_cast<long long>(std::floor(value));
    // 1899-12-30 was a Saturday (7).
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

std::string DateTimeToStr(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    char buf[32];
    // Any milliseconds select the long form, even when the printed time reads 00:00:00.
    if (p.hour == 0 && p.minute == 0 && p.second == 0 && p.millisecond == 0)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    else
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                      p.second);
    return buf;
}

std::string DateToStr(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
    return buf;
}

std::string TimeToStr(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
    return buf;
}

TDateTime StrToDateTime(const std::string &text) {
    DateParts p;
    char tail = 0;
    int consumed = 0;
    // After the date, %n marks where it ended. A single blank in the format skips any white space
    // before the time. %c catches a character after the seconds: n then becomes 7 and the text is
    // refused. A date alone counts only when nothing follows it.
    const int n = std::sscanf(text.c_str(), "%2d/%2d/%4d%n %2d:%2d:%2d%c", &p.day, &p.month, &p.year, &consumed,
                              &p.hour, &p.minute, &p.second, &tail);
    const bool dateOnly = n == 3 && static_cast<std::size_t>(consumed) == text.size();
    if (!(dateOnly || n == 6))
        throw EConvertError("'" + text + "' is not a valid date and time");
    if (dateOnly)
        p.hour = p.minute = p.second = 0;
    try {
        return EncodeDateTime(p);
    } catch (const EConvertError &) {
        // A day or time out of range is a text that does not convert.
        throw EConvertError("'" + text + "' is not a valid date and time");
    }
}

} // namespace platform
