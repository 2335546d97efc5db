#pragma once
// Date-times as the programs store them: a double counting days since
// 1899-12-30 00:00, whose fraction is the time of day. Their text form is fixed,
// "dd/mm/yyyy hh:nn:ss", and only the date at exactly midnight, so that a text
// written by one program reads back unchanged in the other.

#include <functional>
#include <string>

namespace platform {

using TDateTime = double;

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

TDateTime EncodeDateTime(const DateParts &parts); // raises EConvertError on a bad date
DateParts DecodeDateTime(TDateTime value);
// The local time of the clock in use: the system's, unless a test installed
// its own.
TDateTime Now();
TDateTime Date(); // today at midnight, read through the same clock
// Tests install a clock of their own (any thread may read it); an empty one
// restores the system clock.
void SetClockForTesting(std::function<TDateTime()> clock);
// The day of the week: 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);

std::string DateTimeToStr(TDateTime value);
// The short date, "dd/mm/yyyy".
std::string DateToStr(TDateTime value);
// The long time, "hh:nn:ss".
std::string TimeToStr(TDateTime value);
TDateTime StrToDateTime(const std::string &text); // raises EConvertError

} // namespace platform
