#include "platform/net/BrowserProxy.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

TEST(BrowserProxy, TakesHostAndPortFromTheProxyVariables) {
    const char *savedLower = std::getenv("http_proxy");
    const char *savedUpper = std::getenv("HTTP_PROXY");
    const std::string lower = savedLower ? savedLower : "", upper = savedUpper ? savedUpper : "";
    struct Case {
        const char *lower, *upper, *expected;
    } cases[] = {
        {"http://10.1.1.1:8080/", nullptr, "10.1.1.1:8080"},
        {"proxy.lan:3128", nullptr, "proxy.lan:3128"},
        {"http://user:secret@proxy.lan:3128/", nullptr, "proxy.lan:3128"},
        {nullptr, "http://upper:81", "upper:81"},
        {"http://lower:80/", "http://upper:81", "lower:80"},
        {nullptr, nullptr, ""},
    };
    for (const auto &c : cases) {
        c.lower ? setenv("http_proxy", c.lower, 1) : unsetenv("http_proxy");
        c.upper ? setenv("HTTP_PROXY", c.upper, 1) : unsetenv("HTTP_PROXY");
        EXPECT_EQ(BrowserProxyServer(), c.expected) << (c.lower ? c.lower : "-") << " " << (c.upper ? c.upper : "-");
    }
    savedLower ? setenv("http_proxy", lower.c_str(), 1) : unsetenv("http_proxy");
    savedUpper ? setenv("HTTP_PROXY", upper.c_str(), 1) : unsetenv("HTTP_PROXY");
}

TEST(BrowserProxy, SplitsHostAndPortWithoutRaising) {
    struct Case {
        const char *value;
        std::int32_t storedPort;
        const char *host;
        std::int32_t port;
    } cases[] = {
        {"proxy.lan:8080", 3128, "proxy.lan", 8080},
        {":8080", 3128, "0.0.0.0", 8080},
        {"10.0.0.1:1", 0, "10.0.0.1", 1},
        {"10.0.0.1:65535", 0, "10.0.0.1", 65535},
        // No usable port: the stored one stays, or 80 when that is none.
        {"proxy.example", 3128, "proxy.example", 3128},
        {"proxy.example", 0, "proxy.example", 80},
        {"proxy.example", -5, "proxy.example", 80},
        {"proxy.example", 70000, "proxy.example", 80},
        {"proxy.example:", 3128, "proxy.example", 3128},
        {"proxy.example:abc", 3128, "proxy.example", 3128},
        {"proxy.example:0", 3128, "proxy.example", 3128},
        {"proxy.example:65536", 3128, "proxy.example", 3128},
        {"proxy.example:99999999999999999999", 3128, "proxy.example", 3128},
        {"proxy.example:-5", 3128, "proxy.example", 3128},
        {"proxy.example:+80", 3128, "proxy.example", 3128},
        {"proxy.example:80x", 3128, "proxy.example", 3128},
        {"", 3128, "0.0.0.0", 3128},
        {"8080", 3128, "0.0.0.0", 8080},
        {"99999", 3128, "0.0.0.0", 3128},
        {":", 0, "0.0.0.0", 80},
        // IPv6 hosts.
        {"[::1]:3128", 8080, "[::1]", 3128},
        {"[::1]", 8080, "[::1]", 8080},
        {"[fe80::1%eth0]:81", 0, "[fe80::1%eth0]", 81},
        {"[::1]:", 0, "[::1]", 80},
        {"::1", 8080, "::1", 8080},
        {"[::1", 8080, "[::1", 8080},
    };
    for (const auto &c : cases) {
        const TProxyAddress address = ParseProxyServer(c.value, c.storedPort);
        EXPECT_EQ(address.Host, c.host) << c.value;
        EXPECT_EQ(address.Port, c.port) << c.value;
    }
}

TEST(BrowserProxy, AddressOfTheBrowserSettingOrNone) {
    const char *savedLower = std::getenv("http_proxy");
    const char *savedUpper = std::getenv("HTTP_PROXY");
    const std::string lower = savedLower ? savedLower : "", upper = savedUpper ? savedUpper : "";
    unsetenv("HTTP_PROXY");
    struct Case {
        const char *value;
        bool present;
        const char *host;
        std::int32_t port;
    } cases[] = {
        {"http://proxy.example/", true, "proxy.example", 3128},
        {"http://[::1]:8081/", true, "[::1]", 8081},
        {"http://user:pw@[::1]/", true, "[::1]", 3128},
        {nullptr, false, "", 0},
    };
    for (const auto &c : cases) {
        c.value ? setenv("http_proxy", c.value, 1) : unsetenv("http_proxy");
        const auto address = BrowserProxyAddress(3128);
        ASSERT_EQ(address.has_value(), c.present) << (c.value ? c.value : "-");
        if (address) {
            EXPECT_EQ(address->Host, c.host) << c.value;
            EXPECT_EQ(address->Port, c.port) << c.value;
        }
    }
    savedLower ? setenv("http_proxy", lower.c_str(), 1) : unsetenv("http_proxy");
    savedUpper ? setenv("HTTP_PROXY", upper.c_str(), 1) : unsetenv("HTTP_PROXY");
}
