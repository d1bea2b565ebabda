// Where rows break when a line wraps at a width: after the last space that fits, else hard.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RowName.h"
#include "RowWrap.h"

namespace {

struct WrapCase {
    const char* name;
    std::string line;
    std::size_t width;
    std::vector<std::string> rows;
};

// The case's name alone, so that test names stay short in listings.
std::vector<std::string> Wrap(const std::string& line, std::size_t width)
{
    std::vector<std::string> rows;
    std::size_t start = 0;
    do {
        const std::size_t end = RowEnd(line, start, width);
        rows.push_back(line.substr(start, end - start));
        start = end;
    } while (start < line.size());
    return rows;
}

class RowWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(RowWrapTest, BreaksRows)
{
    EXPECT_EQ(Wrap(GetParam().line, GetParam().width), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowWrapTest,
    testing::Values(WrapCase{"EmptyLineIsOneRow", "", 4, {""}},
                    WrapCase{"ShorterThanWidth", "abc", 5, {"abc"}},
                    WrapCase{"ExactlyOneRowWide", "abcde", 5, {"abcde"}},
                    WrapCase{"NoSpaceBreaksHard", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
                    WrapCase{"OneOverTheWidth", "abcdef", 5, {"abcde", "f"}},
                    WrapCase{"AfterLastSpaceThatFits", "ab cd ef", 6, {"ab cd ", "ef"}},
                    WrapCase{"SpaceExactlyAtTheWidth", "abc defg", 4, {"abc ", "defg"}},
                    WrapCase{"SpaceJustPastTheWidth", "abcd efg", 4, {"abcd", " efg"}},
                    WrapCase{"SpaceFirstInRow", " abcdef", 4, {" ", "abcd", "ef"}},
                    WrapCase{"EverySecondCharacter", "a b c d", 3, {"a ", "b ", "c d"}},
                    WrapCase{"TrailingSpaces", "ab   ", 2, {"ab", "  ", " "}},
                    WrapCase{"WidthOne", "ab c", 1, {"a", "b", " ", "c"}},
                    WrapCase{"HexTwoBytesARow", "4F 4B 0D 0A ", 7, {"4F 4B ", "0D 0A "}},
                    WrapCase{"HexRowExactlyFull", "4F 4B 0D 0A ", 6, {"4F 4B ", "0D 0A "}},
                    WrapCase{"HexOneByteARow", "4F 4B 0D 0A ", 5, {"4F ", "4B ", "0D ", "0A "}},
                    WrapCase{"HexNarrowerThanAByte", "4F 4B ", 2, {"4F", " ", "4B", " "}}),
    RowName());

// Every place of the last space in a span of up to 40 bytes, among bytes one
// off from a space ('!' and 0x1F) and bytes with the top bit set, with a
// space just before the span that must not count.
TEST(AfterLastSpaceTest, FindsTheLastSpaceWhereverItIs)
{
    const std::string filler = "!\x1F\xA0\xFF" "ab!\x1F";
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string text;
        for (std::size_t i = 0; i < length + 3; ++i)
            text += filler[i % filler.size()];
        text[2] = ' ';
        EXPECT_EQ(AfterLastSpace(text.data(), 3, length + 3), 3u) << "no space, length " << length;
        for (std::size_t space = 3; space < length + 3; ++space) {
            std::string spaced = text;
            spaced[space] = ' ';
            if (space > 3)
                spaced[3] = ' ';
            EXPECT_EQ(AfterLastSpace(spaced.data(), 3, length + 3), space + 1) << "space at " << space;
        }
    }
}

} // namespace
