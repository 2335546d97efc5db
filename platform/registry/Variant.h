#pragma once
// A value tagged with its type, as the registry component returns it. An empty
// variant converts to 0, false or the empty text.

#include "platform/DateTime.h"

#include <cstdint>
#include <string>
#include <variant>

namespace platform {

// A fixed-point amount counting ten-thousandths.
struct TCurrency {
    static constexpr std::int64_t Scale = 10000;
    std::int64_t Units = 0;

    double ToDouble() const { return static_cast<double>(Units) / Scale; }
    // Raises EConvertError "'%s' is not a valid floating point value" when the
    // amount is out of range (text names the value in the message).
    static TCurrency FromDouble(double value, const std::string &text);
    friend bool operator==(TCurrency, TCurrency) = default;
};

enum class TVarType { varEmpty, varString, varInteger, varBoolean, varCurrency, varDate, varDouble };

class TVariant {
public:
    TVariant() = default;
    TVariant(std::string text) : m_value(std::move(text)) {}
    TVariant(const char *text) : m_value(std::string(text)) {}
    TVariant(std::int32_t number) : m_value(number) {}
    TVariant(bool flag) : m_value(flag) {}
    TVariant(TCurrency amount) : m_value(amount) {}
    TVariant(double number) : m_value(number) {}
    static TVariant FromDateTime(TDateTime value);

    TVarType VarType() const;
    bool IsEmpty() const { return VarType() == TVarType::varEmpty; }

    // Conversions. Texts are parsed as StrToInt / StrToFloat / StrToDateTime do
    // and raise EConvertError when they do not convert; numbers round to the
    // nearest integer.
    std::int32_t AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    TCurrency AsCurrency() const;
    std::string AsString() const;

private:
    struct DateValue {
        TDateTime value;
    };
    std::variant<std::monostate, std::string, std::int32_t, bool, TCurrency, DateValue, double> m_value;
};

} // namespace platform
