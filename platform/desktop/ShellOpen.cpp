/*
 * Refuses addresses with control characters or spaces, passes mailto addresses through, leaves all
 * others to WebAddress, and has ShellOpen start xdg-open on the result without waiting.
 */
#include "platform/desktop/ShellOpen.h"

#include "platform/desktop/ToolRunner.h"
#include "platform/net/WebAddress.h"

#include <algorithm>
#include <cctype>

namespace platform {

std::optional<std::string> ShellOpenAddress(const std::string &address) {
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7F || c == ' ')
            return std::nullopt;
    }
    // At most seven characters are taken, so a shorter address fails the mailto test; case is
    // folded so that "MAILTO:" passes too.
    std::string scheme = address.substr(0, 7);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme == "mailto:")
        return address;
    return WebAddress(address);
}

bool ShellOpen(const std::string &address) {
    const std::optional<std::string> target = ShellOpenAddress(address);
    if (!target)
        return false;
    return ToolRunner().Spawn({"xdg-open", *target});
}

} // namespace platform
