#include "shared/MessageTable.h"

#include "platform/Format.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kBuiltIn = {
    "Conectado.",         // 0: no placeholder
    "A cada %d hora(s).", // 1: one integer
    "%s às %s",           // 2: two texts
    "Erro Nº %d| %s |%s", // 3: integer, text, text
    "100%% pronto",       // 4: a literal percent sign only
};

} // namespace

TEST(MessageTableTest, LinesPastTheEndAreEmpty) {
    const TMessageTable table(kBuiltIn);
    EXPECT_EQ(table.Count(), 5);
    EXPECT_EQ(table.Line(0), "Conectado.");
    EXPECT_EQ(table.Line(4), "100%% pronto");
    EXPECT_EQ(table.Line(5), "");
    EXPECT_EQ(table.Line(-1), "");
}

TEST(MessageTableTest, TranslatedLineTakenOnlyWithTheSamePlaceholders) {
    struct Case {
        int line;
        std::string translated;
        bool taken;
        std::string stored; // what the line holds when taken; empty: the translated text
    };
    const Case cases[] = {
        // Line 0 is shown without formatting: any text stands as it is.
        {0, "Connected.", true, ""},
        {0, "Connected %s", true, ""},
        {0, "Medium (50%)", true, ""},
        {0, "Random 100%", true, ""},
        {0, "", false, ""}, // an empty text keeps the built-in line
        // The other lines are formatted: the same directives, in the same order.
        {1, "Every %d hour(s).", true, ""},
        {1, "Every %D hour(s).", true, ""},                             // the formatter takes either case
        {1, "Every %s hour(s).", false, ""},                            // a text where an integer goes
        {1, "Every hour.", false, ""},                                  // fewer arguments
        {1, "Every %d hour(s) %d.", false, ""},                         // more arguments
        {1, "Every %d hour(s) 100%%.", true, ""},                       // "%%" is no directive
        {1, "Every %d hour(s) (50%)", true, "Every %d hour(s) (50%%)"}, // nor is a "%" before no letter
        {1, "%d% off", true, "%d%% off"},
        {1, "Every %5d hours", false, ""}, // a directive the formatter does not know
        {1, "", false, ""},
        {2, "%s at %s", true, ""},
        {2, "%s at", false, ""},
        {2, "%s at %s, 100%", true, "%s at %s, 100%%"}, // a "%" at the very end
        {3, "Error no %d| %s |%s", true, ""},
        {3, "Error %s| %d |%s", false, ""},    // same placeholders in another order
        {3, "Error %d| %s |%s %n", false, ""}, // a directive the formatter refuses
        {3, "Error %x| %s |%s", false, ""},
        {3, "Error %0:d| %s |%s", false, ""},
        {4, "100%% ready", true, ""},
        {4, "100% ready", true, "100%% ready"},
    };
    for (const Case &c : cases) {
        TMessageTable table(kBuiltIn);
        EXPECT_EQ(table.Overwrite(c.line, c.translated), c.taken) << c.line << ": " << c.translated;
        const std::string expected = !c.taken           ? kBuiltIn[static_cast<std::size_t>(c.line)]
                                     : c.stored.empty() ? c.translated
                                                        : c.stored;
        EXPECT_EQ(table.Line(c.line), expected) << c.line << ": " << c.translated;
    }
}

TEST(MessageTableTest, EveryTakenLineFormatsWithTheBuiltInArguments) {
    // What the rule is for: a line that got in never makes the formatter raise,
    // and a percent sign of the translation shows as it was written.
    TMessageTable table(kBuiltIn);
    table.Translate({"x", "%d h (50%)", "%s/%s", "%d-%s-%s 100%", "%"});
    EXPECT_EQ(platform::Format(table.Line(1), {3}), "3 h (50%)");
    EXPECT_EQ(platform::Format(table.Line(2), {"a", "b"}), "a/b");
    EXPECT_EQ(platform::Format(table.Line(3), {5, "t", "\r"}), "5-t-\r 100%");
    EXPECT_EQ(platform::Format(table.Line(4), {}), "%");
}

TEST(MessageTableTest, ShortListLeavesTheLaterLinesBuiltIn) {
    TMessageTable table(kBuiltIn);
    table.Translate({"Connected.", "Every %d hour(s)."});
    EXPECT_EQ(table.Line(0), "Connected.");
    EXPECT_EQ(table.Line(1), "Every %d hour(s).");
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(table.Line(i), kBuiltIn[static_cast<std::size_t>(i)]);
}

TEST(MessageTableTest, LongListChangesNothingPastTheTable) {
    TMessageTable table(kBuiltIn);
    std::vector<std::string> lines = {"a", "%d", "%s%s", "%d%s%s", "b"};
    for (int i = 0; i < 20; ++i)
        lines.push_back("extra");
    table.Translate(lines);
    EXPECT_EQ(table.Count(), 5);
    EXPECT_EQ(table.Line(4), "b");
    EXPECT_EQ(table.Line(5), "");
    EXPECT_FALSE(table.Overwrite(5, "extra"));
    EXPECT_FALSE(table.Overwrite(-1, "extra"));
}

TEST(MessageTableTest, ResetBringsTheBuiltInTextsBack) {
    TMessageTable table(kBuiltIn);
    table.Translate({"a", "%d", "%s%s"});
    table.Reset();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(table.Line(i), kBuiltIn[static_cast<std::size_t>(i)]);
}
