#include "platform/Format.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using platform::Format;

TEST(Format, FillsTextsNumbersAndPercent) {
    EXPECT_EQ(Format("Muralto %s [ %s ]", {"Versão: 2.0", "/x/a.mrl"}), "Muralto Versão: 2.0 [ /x/a.mrl ]");
    EXPECT_EQ(Format("%s [%d x %d]", {"a.jpg", 1024, -3}), "a.jpg [1024 x -3]");
    EXPECT_EQ(Format("100%% %s", {"ok"}), "100% ok");
    EXPECT_EQ(Format("", {}), "");
    // Extra arguments are ignored, not an error.
    EXPECT_EQ(Format("%s", {"a", "b", 3}), "a");
}

TEST(Format, MismatchRaisesConvertError) {
    struct Case {
        const char *format;
        std::initializer_list<platform::FormatArg> args;
    };
    const Case cases[] = {
        {"%s %s", {"only one"}}, // missing argument
        {"%d", {"text"}},        // text for a number
        {"%s", {42}},            // number for a text
        {"%n", {1}},             // a directive the formatter does not take
        {"%x", {1}},
        {"trailing %", {}},
        {"%*d", {1, 2}},
    };
    for (const Case &c : cases)
        EXPECT_THROW(Format(c.format, c.args), platform::EConvertError) << c.format;
}
