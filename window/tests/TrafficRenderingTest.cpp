// How a text is shown in the log: unchanged when printable, otherwise whole in hex.
#include <cstdio>

#include <gtest/gtest.h>

#include "RowName.h"
#include "TrafficRendering.h"

namespace {

// Checks how bytes become log text, without a window: first DisplayText as a whole, then
// IsPrintable, ByteToHex and TextToHex over every byte value or long texts, and last the memory a
// shown text keeps. The expected hex of the longer texts is built with ByteToHex, which has its
// own test against snprintf, so look at that one first when several fail together.
struct DisplayCase {
    const char* name;
    ByteString text;
    ByteString shown;
    // What the output held before.
    ByteString held = "";
};

class DisplayTextTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTextTest, ShowsTextUnchangedOrWholeInHex)
{
    // What the output held matters because the two forms treat it differently: printable text
    // replaces "held", while hex is added behind "held|".
    ByteString output = GetParam().held;
    DisplayText(GetParam().text, output);
    EXPECT_EQ(output, GetParam().shown);
}

using namespace std::string_literals;

// The rows at 31, 127 and 128 pin both edges of the printable range. "A\0B" needs the s suffix,
// since a plain literal would end at the zero byte and test only "A".
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayTextTest,
    testing::Values(DisplayCase{"Hello", "Hello", "Hello"},
                    DisplayCase{"Empty", "", ""},
                    DisplayCase{"OkCrLf", "OK\r\n", "4F 4B 0D 0A "},
                    DisplayCase{"Byte127IsPrintable", "a\x7F~ z", "a\x7F~ z"},
                    DisplayCase{"Byte233", "\xE9", "E9 "},
                    DisplayCase{"ZeroInside", "A\0B"s, "41 00 42 "},
                    DisplayCase{"Byte255UpperCase", "\xFF", "FF "},
                    DisplayCase{"OneBadByteTurnsAllToHex", "Hi\x1F", "48 69 1F "},
                    DisplayCase{"Byte31IsNot", "\x1F", "1F "},
                    DisplayCase{"Byte128IsNot", "\x80", "80 "},
                    DisplayCase{"PrintableTextReplacesWhatTheOutputHeld", "Hello", "Hello", "held"},
                    DisplayCase{"HexFollowsWhatTheOutputHeld", "OK\r\n", "held|4F 4B 0D 0A ", "held|"}),
    RowName());

TEST(IsPrintableTest, EveryByteValueFollowsThe32To127Rule)
{
    for (int value = 0; value < 256; ++value) {
        ByteString text(1, static_cast<char>(value));
        EXPECT_EQ(IsPrintable(text), value >= 32 && value <= 127) << "byte " << value;
        // With printable neighbors on both sides, a check that looked only at the first or last
        // byte would fail here.
        EXPECT_EQ(IsPrintable("ab" + text + "cd"), value >= 32 && value <= 127) << "byte " << value;
    }
}

TEST(ByteToHexTest, EveryByteValueGivesTwoUpperCaseDigits)
{
    for (int value = 0; value < 256; ++value) {
        char expected[3];
        std::snprintf(expected, sizeof expected, "%02X", value);
        EXPECT_EQ(ByteToHex(static_cast<unsigned char>(value)), expected);
    }
}

TEST(TextToHexTest, AppendsBehindWhatTheOutputHeld)
{
    ByteString output = "prefix|";
    // 01 must keep its leading zero, and each byte brings its own trailing space, the last one
    // included.
    TextToHex("\x01\xAB"s, output);
    EXPECT_EQ(output, "prefix|01 AB ");
}

TEST(TextToHexTest, EveryByteValueInOneText)
{
    ByteString all;
    ByteString expected;
    for (int value = 0; value < 256; ++value) {
        all.push_back(static_cast<char>(value));
        expected += ByteToHex(static_cast<unsigned char>(value)) + " ";
    }
    ByteString output;
    // The text holds unprintable bytes, so DisplayText must take the hex form for all 256,
    // printable ones included: 768 characters.
    DisplayText(all, output);
    EXPECT_EQ(output, expected);
}

// Lengths around the encoder's block of 256 bytes and one of megabytes, whose
// room is reserved apart; a prefix checks that what the output held stays.
TEST(TextToHexTest, LongTextsEncodeEveryByteInOrder)
{
    for (const std::size_t length : {255u, 256u, 257u, 1000u, 5u * 1024 * 1024 + 7}) {
        ByteString text(length, '\0');
        // 7 is odd, so each full block of 256 runs through every byte value, and i / 256 shifts
        // the next block by one: byte 0 is 0, byte 256 is 1. A block repeated or out of order
        // therefore shows.
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
        ByteString output = "held";
        TextToHex(text, output);
        // Four characters of "held" and three for each byte, so 257 bytes give 775. The offsets
        // below rely on this size.
        ASSERT_EQ(output.size(), 4 + 3 * length) << length;
        EXPECT_EQ(output.substr(0, 4), "held");
        for (std::size_t i = 0; i < length; ++i) {
            if (output.compare(4 + 3 * i, 3, ByteToHex(static_cast<unsigned char>(text[i])) + " ") != 0) {
                ADD_FAILURE() << "byte " << i << " of " << length;
                // One failure per length is enough; a shifted text could otherwise report
                // millions.
                break;
            }
        }
    }
}

// The log keeps a flood's shown form as it is built: room beyond its size
// would stay held for as long as the log shows it.
TEST(ShownFormTest, AFloodsShownFormHoldsNoRoomBeyondItsSize)
{
    for (const bool printable : {false, true}) {
        const std::size_t length = 2 * 1024 * 1024 + 3;
        ByteString flood(length, 'x');
        // A single unprintable byte in the middle turns the whole flood to hex, three times its
        // length.
        if (!printable)
            flood[length / 2] = '\x01';
        ByteString shown;
        DisplayText(flood, shown);

        EXPECT_EQ(shown.size(), printable ? length : 3 * length);
        // Exact equality: a string grown in steps, or reserved too generously, would have capacity
        // left over and fail.
        EXPECT_EQ(shown.capacity(), shown.size()) << (printable ? "as it came" : "in hex");
    }
}

}  // namespace
