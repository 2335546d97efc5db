/*
 * Byte checks on a mail address; none looks at the domain beyond requiring text after the "@".
 */
#include "shared/MailAddress.h"

#include <algorithm>

namespace {

bool IsForbidden(unsigned char c) {
    // Every control byte and DEL are refused, CR and LF among them, which would split the header
    // line.
    if (c < 0x20 || c == 0x7f)
        return true;
    switch (c) {
    case ' ':
    case '<':
    case '>':
    case ',':
    case ';':
    case '|': return true;
    default: return false;
    }
}

} // namespace

bool IsPlainMailAddress(const std::string &address) {
    if (std::any_of(address.begin(), address.end(), [](char c) { return IsForbidden(static_cast<unsigned char>(c)); }))
        return false;
    const auto at = address.find('@');
    // Example: "@host" fails at 0 and "user@" at the end; "a@b@c" passes here but fails on the
    // second search.
    if (at == std::string::npos || at == 0 || at + 1 == address.size())
        return false;
    return address.find('@', at + 1) == std::string::npos;
}

bool IsAsciiMailAddress(const std::string &address) {
    return std::all_of(address.begin(), address.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
