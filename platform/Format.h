#pragma once
// A safe formatter for message lines. Message lines come from language files,
// so a line is untrusted: "%s" takes a text, "%d" an integer, "%%" a percent
// sign; any other directive, a missing argument or an argument of the wrong
// kind raises EConvertError instead of reading memory it must not.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class FormatArg {
public:
    FormatArg(const char *text) : m_value(std::string(text ? text : "")) {}
    FormatArg(std::string text) : m_value(std::move(text)) {}
    FormatArg(std::string_view text) : m_value(std::string(text)) {}
    FormatArg(int number) : m_value(static_cast<std::int64_t>(number)) {}
    FormatArg(unsigned number) : m_value(static_cast<std::int64_t>(number)) {}
    FormatArg(long number) : m_value(static_cast<std::int64_t>(number)) {}
    FormatArg(long long number) : m_value(static_cast<std::int64_t>(number)) {}

    bool IsText() const { return std::holds_alternative<std::string>(m_value); }
    const std::string &Text() const { return std::get<std::string>(m_value); }
    std::int64_t Number() const { return std::get<std::int64_t>(m_value); }

private:
    std::variant<std::string, std::int64_t> m_value;
};

std::string Format(std::string_view format, std::initializer_list<FormatArg> args);

} // namespace platform
