#include "platform/net/WebAddress.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace platform {

namespace {

// A host name, optionally with a port: letters, digits, dots and hyphens.
bool IsBareHost(const std::string &address) {
    // The host part ends at the first "/", "?" or "#"; when there is none, find gives npos and min
    // clamps it to the length.
    const std::size_t end = std::min(address.find_first_of("/?#"), address.size());
    const std::string host = address.substr(0, end);
    if (host.empty() || !std::isalnum(static_cast<unsigned char>(host[0])))
        return false;
    // Everything after the first colon must be digits, so a second colon fails. Before it, only
    // letters, digits, dots and hyphens pass, and the first character must be a letter or digit,
    // which rejects ":80".
    const std::size_t colon = host.find(':');
    for (std::size_t i = 0; i < host.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(host[i]);
        if (colon != std::string::npos && i > colon) {
            if (!std::isdigit(c))
                return false;
        } else if (i != colon && !std::isalnum(c) && c != '.' && c != '-') {
            return false;
        }
    }
    // Rejects a trailing colon with no port, e.g. "host:". Without a colon, npos never equals
    // size-1, so the host passes.
    return colon != host.size() - 1;
}

} // namespace

bool IsHttpAddress(const std::string &address) {
    return StartsText("http://", address) || StartsText("https://", address);
}

std::optional<std::string> WebAddress(const std::string &address) {
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
    }
    if (IsHttpAddress(address)) {
        const std::size_t start = address.find("//") + 2;
        return start < address.size() ? std::optional<std::string>(address) : std::nullopt;
    }
    if (IsBareHost(address))
        return "http://" + address;
    return std::nullopt;
}

std::string PercentEncode(const std::string &text, const char *kept) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        // The '\0' test is needed because strchr would find the terminator of kept and wrongly
        // keep a NUL byte.
        if (std::isalnum(c) || (c != '\0' && std::strchr(kept, c) != nullptr)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            // High nibble first, then low: a space, 0x20, becomes "%20".
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0F];
        }
    }
    return encoded;
}

bool IsWebScheme(const std::string &scheme) {
    std::string lower(scheme);
    // Converts through unsigned char so that bytes above 0x7F do not give tolower a negative
    // argument.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "http" || lower == "https";
}

} // namespace platform
