#pragma once
// The browser's proxy setting ("ProxyServer" of the Internet settings) in its
// "host:port" form, taken from http_proxy or HTTP_PROXY: "http://host:port/"
// gives "host:port". Credentials in the value are dropped, so they never end
// up in the programs' settings. Empty when neither variable is set.

#include <string>

namespace platform {

std::string BrowserProxyServer();

} // namespace platform
