#pragma once
// Text to number and date conversions. A text that does not convert raises
// EConvertError with a fixed text ("'x' is not a valid integer value") that the
// error dialogs show. They never depend on the process locale: the decimal separator
// is ".", and dates and times take the fixed form of DateTime.h.

#include "platform/DateTime.h"

#include <cstdint>
#include <string>

namespace platform {

// A decimal integer with an optional sign; leading blanks are skipped.
// Raises EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(const std::string &text);

// A decimal number with an optional sign, fraction and exponent; blanks around
// it are skipped. Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const std::string &text);

// The shortest text (at most 15 significant digits) that reads back as value.
std::string FloatToStr(double value);

// "dd/mm/yyyy": the date at midnight. Raises EConvertError "'%s' is not a valid date".
TDateTime StrToDate(const std::string &text);

// "hh:nn" or "hh:nn:ss": the time of day on day 0. Raises EConvertError
// "'%s' is not a valid time".
TDateTime StrToTime(const std::string &text);

} // namespace platform
