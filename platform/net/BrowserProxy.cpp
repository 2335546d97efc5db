#include "platform/net/BrowserProxy.h"

#include <cstdlib>

namespace platform {

std::string BrowserProxyServer() {
    const char *value = std::getenv("http_proxy");
    if (!value || !*value)
        value = std::getenv("HTTP_PROXY");
    if (!value)
        return {};
    std::string text = value;
    if (const auto scheme = text.find("://"); scheme != std::string::npos)
        text.erase(0, scheme + 3);
    if (const auto slash = text.find('/'); slash != std::string::npos)
        text.erase(slash);
    if (const auto at = text.rfind('@'); at != std::string::npos)
        text.erase(0, at + 1);
    return text;
}

} // namespace platform
