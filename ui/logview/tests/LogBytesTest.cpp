// Typed and pasted text as the log's bytes: line breaks made "\n" or dropped, control characters dropped.
#include <string>

#include <gtest/gtest.h>

#include "LogBytes.h"
#include "RowName.h"

namespace {

struct BytesCase {
    const char* name;
    std::string text;
    bool keepLineBreaks;
    std::string bytes;
};

class LogBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(LogBytesTest, KeepsTheLogsCharactersAndItsOwnLineBreaks)
{
    EXPECT_EQ(LogBytes(GetParam().text, GetParam().keepLineBreaks), GetParam().bytes);
}

// Texts with a zero byte are built with a length, since a plain literal would stop at it. The
// literal after \x7F is split because the "c" would otherwise be read as another hex digit. In
// "a\r\0\nb" the dropped zero byte still keeps "\r" and "\n" from counting as one break, so two
// remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogBytesTest,
    testing::Values(BytesCase{"PlainText", "abc 123", true, "abc 123"},
                    BytesCase{"EachKindOfLineBreak", "a\r\nb\nc\rd", true, "a\nb\nc\nd"},
                    BytesCase{"CarriageReturnsInARow", "a\r\r\nb", true, "a\n\nb"},
                    BytesCase{"LineBreakAtTheEnd", "a\r", true, "a\n"},
                    BytesCase{"LineBreaksDropped", "a\r\nb\nc\rd", false, "abcd"},
                    BytesCase{"ControlCharactersDropped", std::string("a\tb\x1B\x7F" "c\0d", 8), true, "abcd"},
                    BytesCase{"ACharacterBetweenCrAndLfSeparatesThem", std::string("a\r\0\nb", 5), true, "a\n\nb"},
                    BytesCase{"UpperHalfKept", "\x80\x9F\xA0\xB7\xFF", true, "\x80\x9F\xA0\xB7\xFF"}),
    RowName());

}
