#include "platform/net/WebAddress.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Case {
    const char *address;
    const char *loaded; // null: no web address
};

class WebAddresses : public ::testing::TestWithParam<Case> {};

TEST_P(WebAddresses, OnlyHttpHttpsAndBareHosts) {
    const std::optional<std::string> loaded = WebAddress(GetParam().address);
    if (GetParam().loaded) {
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, GetParam().loaded);
    } else {
        // The streamed value is built only when the expectation fails, which means a value came
        // back, so *loaded then holds text.
        EXPECT_FALSE(loaded.has_value()) << *loaded;
    }
}

// A space inside the path is kept as typed. "host:" counts as a scheme with no host and is
// refused. A trailing newline or tab makes the whole text refused rather than trimmed.
INSTANTIATE_TEST_SUITE_P(Table, WebAddresses,
                         ::testing::Values(Case{"http://www.x.example/", "http://www.x.example/"},
                                           Case{"HtTpS://x.example/a?b#c", "HtTpS://x.example/a?b#c"},
                                           Case{"www.x.example", "http://www.x.example"},
                                           Case{"127.0.0.1:8080/p", "http://127.0.0.1:8080/p"},
                                           Case{"http://x.example/a b", "http://x.example/a b"},
                                           Case{"http://", nullptr}, Case{"https://", nullptr},
                                           Case{"file:///etc/passwd", nullptr}, Case{"javascript:alert(1)", nullptr},
                                           Case{"data:text/html,x", nullptr}, Case{"about:blank", nullptr},
                                           Case{"ftp://x.example/", nullptr}, Case{"mailto:a@b.example", nullptr},
                                           Case{"/etc/passwd", nullptr}, Case{"", nullptr}, Case{"host:", nullptr},
                                           Case{"http://x.example/\n", nullptr}, Case{"www.x.example\t", nullptr}));

TEST(WebAddress, WebSchemes) {
    EXPECT_TRUE(IsWebScheme("http"));
    EXPECT_TRUE(IsWebScheme("HTTPS"));
    EXPECT_FALSE(IsWebScheme("file"));
    EXPECT_FALSE(IsWebScheme("javascript"));
    EXPECT_FALSE(IsWebScheme(""));
}

} // namespace

TEST(PercentEncode, KeepsLettersDigitsAndTheGivenCharacters) {
    // Each byte outside letters, digits and the kept set becomes %XX in upper-case hex. The UTF-8
    // bytes of ñ give %C3%B1, "%" gives %25, and the explicit length of 3 keeps the NUL byte,
    // which gives %00.
    EXPECT_EQ(platform::PercentEncode("ni\xC3\xB1o a/b?c#d&e", "-._~"), "ni%C3%B1o%20a%2Fb%3Fc%23d%26e");
    EXPECT_EQ(platform::PercentEncode("/home/u/x y.bmp", "/-_.~"), "/home/u/x%20y.bmp");
    EXPECT_EQ(platform::PercentEncode("%", ""), "%25");
    EXPECT_EQ(platform::PercentEncode(std::string("a\0b", 3), ""), "a%00b");
    EXPECT_EQ(platform::PercentEncode("", "-"), "");
}
