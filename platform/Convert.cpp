/*
 * Parses and prints numbers, dates and times in one fixed form that ignores the locale. Every text
 * that does not convert raises an EConvertError quoting the whole text. Date checks are left to
 * EncodeDateTime, and its error is replaced by the text's own.
 */
#include "platform/Convert.h"

#include "platform/Exceptions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Blanks and tabs always go from the front, and from the back only when trailing is set. StrToInt
// passes false, so " 12" reads as 12 but "12 " is refused.
std::string_view Trimmed(std::string_view text, bool trailing) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (trailing && !text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::int32_t StrToInt(const std::string &text) {
    std::string_view s = Trimmed(text, false);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t value = 0;
    bool ok = !s.empty();
    for (char c : s) {
        // Once value passes 2^32 the loop stops, so long runs of digits cannot overflow the 64-bit
        // sum. Any such value is outside the 32-bit range anyway. The sign is applied afterwards,
        // so "-2147483648" reads.
        if (!IsDigit(c) || value > std::int64_t{1} << 32) {
            ok = false;
            break;
        }
        value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    if (!ok || value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        throw EConvertError("'" + text + "' is not a valid integer value");
    return static_cast<std::int32_t>(value);
}

double StrToFloat(const std::string &text) {
    std::string_view s = Trimmed(text, true);
    const auto fail = [&] { return EConvertError("'" + text + "' is not a valid floating point value"); };
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Only digits, one point and an exponent: no "inf", "nan" or hexadecimal
    // forms, which the parser below would take.
    if (s.empty() || !(IsDigit(s.front()) || s.front() == '.'))
        throw fail();
    // A '+' or '-' is let through here for exponents such as "1e-3". A sign anywhere else fails
    // because from_chars then stops before the end.
    for (char c : s)
        if (!(IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            throw fail();
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        throw fail();
    return negative ? -value : value;
}

std::string FloatToStr(double value) {
    char buf[64];
    // Keeps the first precision whose text reads back as the same double. For 0.1 that is "0.1" at
    // precision 1, while 1/3 runs to 15 and gives "0.333333333333333".
    for (int precision = 1; precision <= 15; ++precision) {
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
        if (ec != std::errc())
            break;
        std::string text(buf, end);
        double back = 0;
        std::from_chars(buf, end, back);
        if (back == value || precision == 15)
            return text;
    }
    return "0";
}

TDateTime StrToDate(const std::string &text) {
    DateParts p;
    int consumed = -1;
    // %n is set only when the year was read. Otherwise it stays -1, and comparing it with the
    // length refuses any tail such as "01/02/2020x".
    const int n = std::sscanf(text.c_str(), "%2d/%2d/%4d%n", &p.day, &p.month, &p.year, &consumed);
    if (n != 3 || consumed != static_cast<int>(text.size()))
        throw EConvertError("'" + text + "' is not a valid date");
    try {
        return EncodeDateTime(p);
    } catch (const EConvertError &) {
        throw EConvertError("'" + text + "' is not a valid date");
    }
}

TDateTime StrToTime(const std::string &text) {
    int hour = 0, minute = 0, second = 0, consumed = -1;
    int n = std::sscanf(text.c_str(), "%2d:%2d:%2d%n", &hour, &minute, &second, &consumed);
    if (n != 3) {
        second = 0;
        consumed = -1;
        // The fallback sets n to 3 with the seconds at 0, so one check below serves both forms.
        n = std::sscanf(text.c_str(), "%2d:%2d%n", &hour, &minute, &consumed) == 2 ? 3 : 0;
    }
    if (n != 3 || consumed != static_cast<int>(text.size()) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        throw EConvertError("'" + text + "' is not a valid time");
    // "06:00" gives 21600 / 86400 = 0.25.
    return ((hour * 60.0 + minute) * 60.0 + second) / 86400.0;
}

} // namespace platform
