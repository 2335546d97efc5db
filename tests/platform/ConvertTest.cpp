/*
 * Checks the text conversions and the variant type against tables of accepted and rejected inputs.
 * Integers, floats, dates and times each either give an exact value or raise EConvertError, whose
 * message quotes the text and names the kind of value. A small helper turns a call into the
 * message it raises, so each rejected case compares the whole message. The variant tests check
 * what an empty value converts to, and how tagged values report their type and text.
 */
#include "platform/Convert.h"
#include "platform/Exceptions.h"
#include "platform/registry/Variant.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// The message of the conversion error that call raises, or "accepted".
std::string ConvertError(const std::function<void()> &call) {
    // Only EConvertError is caught, so any other exception escapes and fails the test. A call that
    // returns normally yields "accepted", which never matches an expected error message.
    try {
        call();
    } catch (const EConvertError &e) {
        return e.what();
    }
    return "accepted";
}

} // namespace

TEST(Convert, IntegerTexts) {
    struct Case {
        const char *text;
        bool ok;
        std::int32_t value;
    };
    // Leading spaces are accepted but trailing ones are not: "  12" converts, "12 " fails.
    // 2147483648 is one past the largest int32 and fails. The smallest int32 is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"-7", true, -7},
        {"+7", true, 7},
        {"  12", true, 12},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"12 ", false, 0},
        {"1.5", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
    };
    for (const Case &c : cases) {
        if (c.ok)
            EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        else
            EXPECT_EQ(ConvertError([&] { StrToInt(c.text); }),
                      std::string("'") + c.text + "' is not a valid integer value");
    }
}

TEST(Convert, FloatTexts) {
    // The decimal separator is always "." whatever the process locale.
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // Unlike integers, floats accept spaces on both sides (" 2 "). "inf", "nan" and hex texts are
    // rejected, and 1e999 fails because it overflows a double.
    const Case cases[] = {
        {"1.23456", true, 1.23456}, {"-0.5", true, -0.5}, {" 2 ", true, 2},    {"1e3", true, 1000},
        {".5", true, 0.5},          {"1,5", false, 0},    {"", false, 0},      {"inf", false, 0},
        {"nan", false, 0},          {"0x10", false, 0},   {"1e999", false, 0},
    };
    for (const Case &c : cases) {
        if (c.ok)
            EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value) << c.text;
        else
            EXPECT_EQ(ConvertError([&] { StrToFloat(c.text); }),
                      std::string("'") + c.text + "' is not a valid floating point value");
    }
    EXPECT_EQ(FloatToStr(1.2346), "1.2346");
    EXPECT_EQ(FloatToStr(0.1), "0.1");
    // One third prints with 15 significant digits, while 1.2346 and 0.1 print with no trailing
    // digits.
    EXPECT_EQ(FloatToStr(1.0 / 3), "0.333333333333333");
}

TEST(Convert, DatesAndTimes) {
    // Dates are whole day counts, as 35065 for 01/01/1996, and a time is the fraction of a day:
    // 12:00:00 gives 0.5 and 06:00 gives 0.25, so seconds are optional here.
    EXPECT_EQ(StrToDate("01/01/1996"), 35065.0);
    EXPECT_DOUBLE_EQ(StrToTime("12:00:00"), 0.5);
    EXPECT_DOUBLE_EQ(StrToTime("06:00"), 0.25);
    // The rejected dates include a day the month lacks (31/02) and a date followed by a time.
    for (const char *bad : {"1996-01-01", "31/02/1996", "01/01/1996 10:00:00", ""})
        EXPECT_EQ(ConvertError([&] { StrToDate(bad); }), std::string("'") + bad + "' is not a valid date");
    for (const char *bad : {"24:00:00", "12:60", "noon", "12:00:00x", ""})
        EXPECT_EQ(ConvertError([&] { StrToTime(bad); }), std::string("'") + bad + "' is not a valid time");
    // A date-time whose parts are out of range is a text that does not convert.
    EXPECT_EQ(ConvertError([] { StrToDateTime("31/04/2025 10:00:00"); }),
              "'31/04/2025 10:00:00' is not a valid date and time");
}

TEST(Variant, EmptyConvertsToZeroFalseAndEmptyText) {
    const TVariant empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.AsInteger(), 0);
    EXPECT_FALSE(empty.AsBoolean());
    EXPECT_EQ(empty.AsString(), "");
    EXPECT_EQ(empty.AsDateTime(), 0.0);
    EXPECT_EQ(empty.AsCurrency(), TCurrency{0});
}

TEST(Variant, TaggedValues) {
    // A currency value of 12346 prints as 1.2346, four decimal places, and the date 35065.5 prints
    // as noon on 01/01/1996.
    EXPECT_EQ(TVariant(TCurrency{12346}).VarType(), TVarType::varCurrency);
    EXPECT_EQ(TVariant(TCurrency{12346}).AsString(), "1.2346");
    EXPECT_EQ(TVariant::FromDateTime(35065.5).VarType(), TVarType::varDate);
    EXPECT_EQ(TVariant::FromDateTime(35065.5).AsString(), "01/01/1996 12:00:00");
    EXPECT_EQ(TVariant(2.5).VarType(), TVarType::varDouble);
    EXPECT_EQ(TVariant(std::int32_t{7}).AsBoolean(), true);
    EXPECT_EQ(TVariant(true).AsString(), "True");
    // Text that is not a number, and a double beyond the int32 range, both raise on AsInteger.
    EXPECT_THROW(TVariant("x").AsInteger(), EConvertError);
    EXPECT_THROW(TVariant(1e12).AsInteger(), EConvertError);
}
