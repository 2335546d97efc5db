#pragma once
// Letter case of ASCII text for LowerCase and SameText: only A-Z and a-z are
// folded, every other byte (UTF-8 sequences included) stays as it is, so the
// result never depends on the locale.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace platform {

inline char LowerChar(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

inline std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), LowerChar);
    return text;
}

// Equal apart from the letter case.
inline bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerChar(x) == LowerChar(y); });
}

// The text begins with prefix, apart from the letter case.
inline bool StartsText(std::string_view prefix, std::string_view text) {
    return text.size() >= prefix.size() && SameText(prefix, text.substr(0, prefix.size()));
}

} // namespace platform
