// StrToInt: the texts the platform's conversion accepts, and the error for the others.
#include <optional>

#include <gtest/gtest.h>

#include "RowName.h"
#include "SysUtils.h"

namespace {

// Checks StrToInt against a table in which each row pairs a text with the number it must give, or
// with no value where EConvertError must be raised. The parameterised test takes one row at a time
// and branches on that pairing. A row holds its text as a C string, which ends at its first zero
// byte, so a text with a zero inside has a test of its own.
struct Case {
    const char* name;
    const char* text;
    std::optional<int> value;
};

// The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
// minus is applied. The hex rows keep the same signed range: $80000000 is refused as too large,
// while -$80000000 is accepted.
const Case Cases[] = {
    {"Empty", "", std::nullopt},
    {"Space", " ", std::nullopt},
    {"Five", "5", 5},
    {"LeadingSpace", " 5", 5},
    {"LeadingTabAndSpace", "\t 5", 5},
    {"TrailingSpace", "5 ", std::nullopt},
    {"PlusSign", "+5", 5},
    {"MinusSign", "-5", -5},
    {"LeadingZero", "05", 5},
    {"HexWithZeroX", "0x05", 5},
    {"HexWithUpperCaseZeroX", "0X1f", 31},
    {"HexWithDollar", "$05", 5},
    {"HexWithDollarLowerCase", "$ff", 255},
    {"TrailingLetter", "5a", std::nullopt},
    {"Letters", "abc", std::nullopt},
    {"LargestInt", "2147483647", 2147483647},
    {"PastLargestInt", "2147483648", std::nullopt},
    {"SmallestInt", "-2147483648", -2147483647 - 1},
    {"PastSmallestInt", "-2147483649", std::nullopt},
    {"TwentyDigits", "99999999999999999999", std::nullopt},
    {"Number261", "261", 261},
    {"Number256", "256", 256},
    {"Zero", "0", 0},
    {"Latin1Letter", "\xE9", std::nullopt},
    {"LargestIntInHex", "$7FFFFFFF", 2147483647},
    {"PastLargestIntInHex", "$80000000", std::nullopt},
    {"SmallestIntInHex", "-$80000000", -2147483647 - 1},
    {"MinusHexWithDollar", "-$5", -5},
    {"MinusHexWithZeroX", "-0x5", -5},
    {"ZeroXAlone", "0x", std::nullopt},
    {"DollarAlone", "$", std::nullopt},
    {"PlusAlone", "+", std::nullopt},
    {"MinusAlone", "-", std::nullopt},
    {"SpaceAfterMinus", "- 5", std::nullopt},
    {"MinusAfterDollar", "$-5", std::nullopt},
};

class StrToIntTest : public testing::TestWithParam<Case> {};

TEST_P(StrToIntTest, ConvertsOrRaisesWithTheText)
{
    const Case& c = GetParam();
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    // A try block rather than EXPECT_THROW, because the message is checked too: for 5a it must be
    // '5a' is not a valid integer value.
    try {
        StrToInt(c.text);
        FAIL() << "no error for '" << c.text << "'";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'" + ByteString(c.text) + "' is not a valid integer value");
        EXPECT_STREQ(error.what(), error.Message().c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToIntTest, testing::ValuesIn(Cases), RowName());

TEST(StrToInt, ByteZeroInsideTheTextIsNotANumber)
{
    // The length 2 keeps the zero byte in the text; without it the text would be a plain 5, which
    // converts.
    EXPECT_THROW(StrToInt(ByteString("5\0", 2)), EConvertError);
}

}
