/*
 * Converts a tagged value between integer, boolean, floating point, date, currency and text forms.
 * AsFloat is the hub: AsInteger, AsBoolean, AsDateTime and AsCurrency first handle their own type
 * and text, then fall back to the numeric value AsFloat gives. VarType turns the std::variant's
 * active index into a TVarType, so the enum order and the alternative order must stay the same.
 * Values that do not fit the target, and texts that do not parse, raise EConvertError.
 */
#include "platform/registry/Variant.h"

#include "platform/Convert.h"
#include "platform/Exceptions.h"

#include <cmath>

namespace platform {

TCurrency TCurrency::FromDouble(double value, const std::string &text) {
    // Rounds with nearbyint in the current rounding mode, normally ties-to-even: 1.23456 gives
    // 12345.6, which becomes 12346 units.
    const double units = std::nearbyint(value * Scale);
    // The largest amount that fits, in either direction, is 2^63 ten-thousandths.
    if (!(units > -9.2233720368547758e18 && units < 9.2233720368547758e18))
        throw EConvertError("'" + text + "' is not a valid floating point value");
    // Both bounds are exclusive and NaN fails both comparisons, so the cast below only sees values
    // strictly inside the int64 range.
    return TCurrency{static_cast<std::int64_t>(units)};
}

TVariant TVariant::FromDateTime(TDateTime value) {
    TVariant v;
    // The date is wrapped in its own alternative so that VarType reports varDate, not varDouble,
    // even though AsFloat reads it back as a plain number.
    v.m_value = DateValue{value};
    return v;
}

TVarType TVariant::VarType() const {
    // Indexed by m_value.index(). Entry i must name alternative i of the variant (monostate,
    // string, int32, bool, TCurrency, DateValue, double); adding an alternative means adding its
    // entry here in the same place.
    static constexpr TVarType types[] = {TVarType::varEmpty,   TVarType::varString,   TVarType::varInteger,
                                         TVarType::varBoolean, TVarType::varCurrency, TVarType::varDate,
                                         TVarType::varDouble};
    return types[m_value.index()];
}

namespace {

// Rounds first, then checks the inclusive int32 range; NaN fails the check. 2.5 gives 2 under
// ties-to-even, and 2147483647.4 gives 2147483647.
std::int32_t RoundToInt(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw EConvertError("'" + FloatToStr(value) + "' is not a valid integer value");
    return static_cast<std::int32_t>(r);
}

} // namespace

double TVariant::AsFloat() const {
    switch (VarType()) {
    case TVarType::varEmpty: return 0;
    case TVarType::varString: return StrToFloat(std::get<std::string>(m_value));
    case TVarType::varInteger: return std::get<std::int32_t>(m_value);
    // True converts to -1, not 1, and the integer, date and currency conversions below inherit
    // this.
    case TVarType::varBoolean: return std::get<bool>(m_value) ? -1 : 0;
    case TVarType::varCurrency: return std::get<TCurrency>(m_value).ToDouble();
    case TVarType::varDate: return std::get<DateValue>(m_value).value;
    case TVarType::varDouble: return std::get<double>(m_value);
    }
    // Reached only for a value outside the enum; every listed type returns above.
    return 0;
}

std::int32_t TVariant::AsInteger() const {
    switch (VarType()) {
    case TVarType::varInteger: return std::get<std::int32_t>(m_value);
    // Text goes through StrToInt's own rules and is not rounded, so an integer text never passes
    // through a double.
    case TVarType::varString: return StrToInt(std::get<std::string>(m_value));
    // Covers empty (0), boolean (-1 or 0), currency, date and double. For example 3.5 gives 4, and
    // 1e10 raises EConvertError.
    default: return RoundToInt(AsFloat());
    }
}

bool TVariant::AsBoolean() const {
    switch (VarType()) {
    case TVarType::varBoolean: return std::get<bool>(m_value);
    case TVarType::varString: {
        const std::string &s = std::get<std::string>(m_value);
        // Only these three spellings are matched. Any other text, such as "tRUE" or "2", goes to
        // StrToFloat: "2" gives true, "0" gives false, and a non-number raises.
        if (s == "True" || s == "true" || s == "TRUE")
            return true;
        if (s == "False" || s == "false" || s == "FALSE")
            return false;
        return StrToFloat(s) != 0;
    }
    default: return AsFloat() != 0;
    }
}

TDateTime TVariant::AsDateTime() const {
    // Only text is parsed as a date; every other kind uses its numeric value as the date, so
    // boolean true becomes -1.
    if (VarType() == TVarType::varString)
        return StrToDateTime(std::get<std::string>(m_value));
    return AsFloat();
}

TCurrency TVariant::AsCurrency() const {
    // Returned as it is stored, so no precision is lost in a round trip through double.
    if (VarType() == TVarType::varCurrency)
        return std::get<TCurrency>(m_value);
    const double value = AsFloat();
    // The error message names the double's text form, not the original value's.
    return TCurrency::FromDouble(value, FloatToStr(value));
}

std::string TVariant::AsString() const {
    switch (VarType()) {
    case TVarType::varEmpty: return "";
    case TVarType::varString: return std::get<std::string>(m_value);
    case TVarType::varInteger: return std::to_string(std::get<std::int32_t>(m_value));
    // These spellings are among those AsBoolean accepts, so the text converts back to the same
    // flag.
    case TVarType::varBoolean: return std::get<bool>(m_value) ? "True" : "False";
    // Formatted through the double: 12345 units gives the text of 1.2345.
    case TVarType::varCurrency: return FloatToStr(std::get<TCurrency>(m_value).ToDouble());
    case TVarType::varDate: return DateTimeToStr(std::get<DateValue>(m_value).value);
    case TVarType::varDouble: return FloatToStr(std::get<double>(m_value));
    }
    return "";
}

} // namespace platform
