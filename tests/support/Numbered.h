#pragma once
// A text followed by a number, for the many numbered names and lines the
// tests make ("L" and 7 give "L7"). Built by appending: gcc 12 reports a
// false -Wrestrict overlap inside the standard library for `"L" +
// std::to_string(7)` in optimised builds.

#include <string>
#include <string_view>

namespace testing_support {

inline std::string Numbered(std::string_view text, long long number) {
    std::string result(text);
    result += std::to_string(number);
    return result;
}

} // namespace testing_support
