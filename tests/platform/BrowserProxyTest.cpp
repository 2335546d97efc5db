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
