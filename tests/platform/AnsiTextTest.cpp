/*
 * Checks how byte strings are judged as UTF-8, and that any text that is not UTF-8 is decoded as
 * windows-1252.
 */
#include "platform/AnsiText.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(AnsiText, Utf8Validity) {
    struct Case {
        const char *bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},         {"p\xC3\xB4r", true},
        {"\xE2\x82\xAC", true},  {"\xF0\x9F\x98\x80", true},
        {"P\xF4r", false},       {"\xC3", false},
        {"\xC0\xAF", false},     {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false},
        {"\x96", false},
    };
    // Each case's bytes are printed with a failure, so the report shows which input went wrong.
    for (const Case &k : cases)
        EXPECT_EQ(IsValidUtf8(k.bytes), k.valid) << k.bytes;
}

TEST(AnsiText, Windows1252IsDecodedWholeFile) {
    EXPECT_EQ(AnsiTextToUtf8("P\xF4r do sol \x96 \x80 \x9F \x81"), "Pôr do sol – € Ÿ \xC2\x81");
    // Text that is already valid UTF-8 comes back unchanged.
    EXPECT_EQ(AnsiTextToUtf8("Pôr do sol"), "Pôr do sol");
    // One stray byte makes the whole text windows-1252, including bytes that
    // would have been UTF-8.
    EXPECT_EQ(AnsiTextToUtf8("\xC3\xA7\xE7"), "Ã§ç");
}
