/*
 * Checks that IsPlainMailAddress accepts one bare address with text on both sides of a single '@'.
 * It refuses whitespace, control bytes such as CR, LF, tab, DEL and NUL, display-name or
 * angle-bracket forms, and list separators.
 */
#include "shared/MailAddress.h"

#include <gtest/gtest.h>

#include <string>

TEST(MailAddress, AcceptsOnePlainAddressOnly) {
    using namespace std::string_literals;
    // The NUL case uses the s literal so the zero byte is kept, and the bytes above 0x7F in the
    // UTF-8 case are accepted where 0x7F is not.
    const std::pair<std::string, bool> cases[] = {
        {"ana@example.com", true},
        {"a.b+tag@mail.example.org", true},
        {"root@localhost", true},
        {"jo\xC3\xA3o@exemplo.com.br", true}, // UTF-8 letters are text like any other
        {"", false},
        {"@", false},
        {"ana", false},
        {"ana@", false},
        {"@example.com", false},
        {"ana@b@example.com", false},
        {"ana@example.com\r\nX-Injected: 1", false},
        {"ana@example.com\n", false},
        {"\tana@example.com", false},
        {"ana@exa\x7fmple.com", false},
        {"ana\0@example.com"s, false},
        {"ana @example.com", false},
        {"ana@example.com ", false},
        {"Ana <ana@example.com>", false},
        {"<ana@example.com>", false},
        {"ana@example.com,bob@example.com", false},
        {"ana@example.com;bob@example.com", false},
        {"ana@example.com|1", false},
    };
    for (const auto &[address, valid] : cases)
        EXPECT_EQ(IsPlainMailAddress(address), valid) << '"' << address << '"';
}
