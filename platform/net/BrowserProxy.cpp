/*
 * Finds the proxy named by the http_proxy or HTTP_PROXY variables and turns it into a host and
 * port. BrowserProxyServer cuts the value down to "host:port" by dropping the scheme, any path and
 * any user part. ParseProxyServer splits that text and fills a missing host or port with defaults.
 * BrowserProxyAddress runs the two in that order and yields nothing when the variables give empty
 * text.
 */
#include "platform/net/BrowserProxy.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {

namespace {

constexpr std::int32_t kDefaultProxyPort = 80;
constexpr std::int32_t kMaxPort = 65535;

bool IsPort(std::int64_t port) { return port >= 1 && port <= kMaxPort; }

// The port written in text: decimal digits only, 1..65535; none otherwise.
std::optional<std::int32_t> PortOf(const std::string &text) {
    // Allowing at most five digits keeps stoll within its range; "65536" still passes this test
    // and is refused by IsPort below.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const std::int64_t port = std::stoll(text);
    if (!IsPort(port))
        return std::nullopt;
    return static_cast<std::int32_t>(port);
}

} // namespace

std::string BrowserProxyServer() {
    const char *value = std::getenv("http_proxy");
    // An unset or empty lowercase variable falls back to the uppercase one.
    if (!value || !*value)
        value = std::getenv("HTTP_PROXY");
    if (!value)
        return {};
    std::string text = value;
    if (const auto scheme = text.find("://"); scheme != std::string::npos)
        text.erase(0, scheme + 3);
    if (const auto slash = text.find('/'); slash != std::string::npos)
        text.erase(slash);
    // The last '@' is used, so "user:p@ss@proxy:3128" leaves "proxy:3128".
    if (const auto at = text.rfind('@'); at != std::string::npos)
        text.erase(0, at + 1);
    return text;
}

TProxyAddress ParseProxyServer(const std::string &value, std::int32_t storedPort) {
    std::string host = value;
    std::string portText;
    if (!value.empty() && value.front() == '[') {
        const auto close = value.find(']');
        if (close != std::string::npos) {
            host = value.substr(0, close + 1);
            if (close + 1 < value.size() && value[close + 1] == ':')
                portText = value.substr(close + 2);
        }
    } else if (const auto colon = value.find(':'); colon == std::string::npos) {
        // A number alone is a port; any other text alone is a host.
        if (!value.empty() &&
            std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
            host.clear();
            portText = value;
        }
    } else if (value.find(':', colon + 1) == std::string::npos) {
        host = value.substr(0, colon);
        portText = value.substr(colon + 1);
    }
    TProxyAddress address;
    address.Host = host.empty() ? "0.0.0.0" : host;
    // Example: "proxy:abc" with storedPort 0 gives host "proxy" and port 80; with storedPort 3128
    // the port is 3128.
    address.Port = PortOf(portText).value_or(IsPort(storedPort) ? storedPort : kDefaultProxyPort);
    return address;
}

std::optional<TProxyAddress> BrowserProxyAddress(std::int32_t storedPort) {
    const std::string text = BrowserProxyServer();
    if (text.empty())
        return std::nullopt;
    return ParseProxyServer(text, storedPort);
}

} // namespace platform
