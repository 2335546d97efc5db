#pragma once
// The browser's proxy setting ("ProxyServer" of the Internet settings) in its
// "host:port" form, taken from http_proxy or HTTP_PROXY: "http://host:port/"
// gives "host:port". Credentials in the value are dropped, so they never end
// up in the programs' settings. Empty when neither variable is set.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

std::string BrowserProxyServer();

// A proxy host and port as the connection settings keep them.
struct TProxyAddress {
    std::string Host;
    std::int32_t Port = 80;
};

// Splits a proxy value "host:port" into host and port; never raises.
// - A bracketed IPv6 host ("[::1]:3128") keeps its brackets, so the host can
//   be put in front of a port again; an unbracketed one ("::1") is all host.
// - A number alone ("3128") is a port; any other text alone is a host.
// - An empty host (":8080") reads as "0.0.0.0".
// - Without a usable port (none, empty, not a number, outside 1..65535) the
//   port is `storedPort` when that lies in 1..65535, else 80.
TProxyAddress ParseProxyServer(const std::string &value, std::int32_t storedPort);

// The browser's proxy setting split by ParseProxyServer; none when it is not set.
std::optional<TProxyAddress> BrowserProxyAddress(std::int32_t storedPort);

} // namespace platform
