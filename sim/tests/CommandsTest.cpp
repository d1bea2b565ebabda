// The command interpreter: each command's reply, and the errors for unknown commands and bad arguments.
#include <string>

#include <gtest/gtest.h>

#include "Commands.h"
#include "RowName.h"
#include "Sequence.h"

namespace {

using namespace std::string_literals;

// Everything the device would send for the line: the immediate bytes, then the whole stream.
std::string AllOf(sim::Reply reply)
{
    std::string bytes = reply.bytes;
    // The condition fetches the next piece and stops at the first empty one, which marks the end
    // of a stream.
    if (reply.stream)
        for (std::string piece; !(piece = reply.stream->Next(4096)).empty();)
            bytes += piece;
    return bytes;
}

// Builds the expected bytes one position at a time with DumpSequenceByte, while DumpStream fills
// whole words through FillDumpSequence, so the rows also check that the two agree.
std::string DumpSequencePrefix(std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += static_cast<char>(sim::DumpSequenceByte(i));
    return bytes;
}

// The line and the reply are std::string so that a row can hold a zero byte. Such rows need the s
// suffix, because a plain literal would be cut at its first zero.
struct TextCase {
    const char* name;
    std::string line;
    std::string reply;
};

class TextReplyTest : public testing::TestWithParam<TextCase> {};

// Compares the whole output at once, so a missing line end or a stray extra byte fails as well.
TEST_P(TextReplyTest, AnswersWithExactlyTheseBytes)
{
    EXPECT_EQ(AllOf(sim::Interpret(GetParam().line)), GetParam().reply);
}

const std::string Identification = "comline-sim simulated device\r\nversion 1\r\n"
                                   "commands: AT ATI HELLO ECHO DUMP FLOOD\r\nOK\r\n";

// The rows fix the grammar. The command word matches in either case, one space ends it, and the
// rest is the argument byte for byte: ECHO with two spaces answers with one leading space. A DUMP
// count is digits alone, and the row far over the limit does not fit in 64 bits, so a parser that
// wrapped round would be caught. ECHO without an argument and DUMP 0 send nothing, not even OK.
INSTANTIATE_TEST_SUITE_P(
    Table, TextReplyTest,
    testing::Values(
        TextCase{"At", "AT", "OK\r\n"},
        TextCase{"AtLowerCase", "at", "OK\r\n"},
        TextCase{"AtMixedCase", "aT", "OK\r\n"},
        TextCase{"AtWithArgument", "AT X", "ERROR\r\n"},
        TextCase{"Ati", "ATI", Identification},
        TextCase{"AtiLowerCase", "ati", Identification},
        TextCase{"Hello", "HELLO", "Hello"},
        TextCase{"HelloLowerCase", "hello", "Hello"},
        TextCase{"Echo", "ECHO abc", "abc"},
        TextCase{"EchoKeepsCaseAndSpaces", "echo  Two  Spaces ", " Two  Spaces "},
        TextCase{"EchoBinaryBytes", "ECHO \0\x01\x7f\x80\xff"s, "\0\x01\x7f\x80\xff"s},
        TextCase{"EchoNothing", "ECHO", ""},
        TextCase{"EchoGluedToItsWord", "ECHOabc", "ERROR\r\n"},
        TextCase{"Dump0", "DUMP 0", ""},
        TextCase{"Dump1", "DUMP 1", DumpSequencePrefix(1)},
        TextCase{"Dump1000", "dump 1000", DumpSequencePrefix(1000)},
        TextCase{"DumpOverLimit", "DUMP 100000001", "ERROR\r\n"},
        TextCase{"DumpFarOverLimit", "DUMP 99999999999999999999999", "ERROR\r\n"},
        TextCase{"DumpNegative", "DUMP -1", "ERROR\r\n"},
        TextCase{"DumpGarbage", "DUMP 12x", "ERROR\r\n"},
        TextCase{"DumpNoCount", "DUMP", "ERROR\r\n"},
        TextCase{"DumpEmptyCount", "DUMP ", "ERROR\r\n"},
        TextCase{"DumpTwoSpaces", "DUMP  5", "ERROR\r\n"},
        TextCase{"Unknown", "ATZ", "ERROR\r\n"},
        TextCase{"UnknownBinary", "\xff\x01"s, "ERROR\r\n"},
        TextCase{"LeadingSpace", " AT", "ERROR\r\n"}),
    RowName());

TEST(DumpReply, AtTheLimitHasExactlyThatManyBytes)
{
    const sim::Reply reply = sim::Interpret("DUMP 100000000");
    // An assertion that stops the test, since the loop below dereferences the stream.
    ASSERT_TRUE(reply.stream);
    std::size_t total = reply.bytes.size();
    // Adds up sizes instead of calling AllOf, so the hundred million bytes are never held
    // together. In pieces of 1048576 bytes DumpStream gives 95 full ones and a last one of 385280.
    for (std::string piece; !(piece = reply.stream->Next(1 << 20)).empty();)
        total += piece.size();
    EXPECT_EQ(total, 100'000'000u);
}

// Holds no expected reply, because what a flood sends depends on how long it runs.
struct FloodCase {
    const char* name;
    const char* line;
};

class FloodArgumentTest : public testing::TestWithParam<FloodCase> {};

TEST_P(FloodArgumentTest, IsRejected)
{
    const sim::Reply reply = sim::Interpret(GetParam().line);
    EXPECT_EQ(reply.bytes, "ERROR\r\n");
    EXPECT_FALSE(reply.stream);
}

// Signs, exponents, inf and nan are refused although common floating-point parsers take them. The
// limit is 3600 seconds: 3600.5 fails here and 3600 passes in the table below.
INSTANTIATE_TEST_SUITE_P(Table, FloodArgumentTest,
                         testing::Values(FloodCase{"NoSeconds", "FLOOD"}, FloodCase{"EmptySeconds", "FLOOD "},
                                         FloodCase{"Letter", "FLOOD x"}, FloodCase{"LetterAfterDigit", "FLOOD 1x"},
                                         FloodCase{"Negative", "FLOOD -1"}, FloodCase{"PlusSign", "FLOOD +1"},
                                         FloodCase{"JustOverAnHour", "FLOOD 3600.5"},
                                         FloodCase{"FarOverAnHour", "FLOOD 100000"}, FloodCase{"Infinity", "FLOOD inf"},
                                         FloodCase{"NotANumber", "FLOOD nan"}, FloodCase{"Exponent", "FLOOD 1e3"},
                                         FloodCase{"TwoPoints", "FLOOD 1.2.3"}, FloodCase{"TwoSpaces", "FLOOD  1"}),
                         RowName());

class FloodAcceptedTest : public testing::TestWithParam<FloodCase> {};

TEST_P(FloodAcceptedTest, StartsAStream)
{
    // The stream is never read, so the row of an hour takes no time: FloodStream starts its clock
    // at the first call of Next.
    const sim::Reply reply = sim::Interpret(GetParam().line);
    EXPECT_TRUE(reply.bytes.empty());
    EXPECT_TRUE(reply.stream);
}

// Digits may be missing on one side of the point, as in ".5" and "2.".
INSTANTIATE_TEST_SUITE_P(Table, FloodAcceptedTest,
                         testing::Values(FloodCase{"Zero", "FLOOD 0"}, FloodCase{"LowerCase", "flood 1"},
                                         FloodCase{"Fraction", "FLOOD 0.25"}, FloodCase{"NoLeadingDigit", "FLOOD .5"},
                                         FloodCase{"NoDigitAfterThePoint", "FLOOD 2."},
                                         FloodCase{"AnHour", "FLOOD 3600"}),
                         RowName());

TEST(FloodReply, OfZeroSecondsIsOnlyTheEndLine)
{
    // With no line sent, both counts are 0 and the checksum is still the FNV-1a starting value.
    EXPECT_EQ(AllOf(sim::Interpret("FLOOD 0")), "FLOOD END 0 0 811c9dc5\r\n");
}

} // namespace
