// StrToInt: the texts the platform's conversion accepts, and the error for the others.
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "SysUtils.h"

namespace {

struct Case {
    const char* text;
    std::optional<int> value;
};

const Case cases[] = {
    {"", std::nullopt},
    {" ", std::nullopt},
    {"5", 5},
    {" 5", 5},
    {"\t 5", 5},
    {"5 ", std::nullopt},
    {"+5", 5},
    {"-5", -5},
    {"05", 5},
    {"0x05", 5},
    {"0X1f", 31},
    {"$05", 5},
    {"$ff", 255},
    {"5a", std::nullopt},
    {"abc", std::nullopt},
    {"2147483647", 2147483647},
    {"2147483648", std::nullopt},
    {"-2147483648", -2147483647 - 1},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"261", 261},
    {"256", 256},
    {"0", 0},
    {"\xE9", std::nullopt},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", std::nullopt},
    {"-$80000000", -2147483647 - 1},
    {"-$5", -5},
    {"-0x5", -5},
    {"0x", std::nullopt},
    {"$", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"- 5", std::nullopt},
    {"$-5", std::nullopt},
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << '"' << c.text << '"';
}

class StrToIntTest : public testing::TestWithParam<Case> {};

TEST_P(StrToIntTest, ConvertsOrRaisesWithTheText)
{
    const Case& c = GetParam();
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    try {
        StrToInt(c.text);
        FAIL() << "no error for '" << c.text << "'";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), "'" + ByteString(c.text) + "' is not a valid integer value");
        EXPECT_STREQ(error.what(), error.Message().c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, StrToIntTest, testing::ValuesIn(cases));

TEST(StrToInt, ByteZeroInsideTheTextIsNotANumber)
{
    EXPECT_THROW(StrToInt(ByteString("5\0", 2)), EConvertError);
}

}
