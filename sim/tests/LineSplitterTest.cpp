// Cutting received bytes into command lines: every kind of line end, and lines that arrive in pieces.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LineSplitter.h"
#include "RowName.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct SplitCase {
    const char* name;
    // Each element goes to Feed in a call of its own, so a row decides where the bytes are cut.
    std::vector<std::string> reads;
    Lines lines;
};

class LineSplitterTest : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitterTest, YieldsTheLinesInOrder)
{
    // One splitter takes all the reads of a row, since it must remember an unfinished line and a
    // closing CR between calls. With "AT\r" then "\nATI\r", the LF that opens the second read
    // belongs to the first line's end and adds no line.
    sim::LineSplitter splitter;
    Lines lines;
    for (const std::string& read : GetParam().reads)
        for (std::string& line : splitter.Feed(read))
            lines.push_back(std::move(line));
    EXPECT_EQ(lines, GetParam().lines);
}

// The s suffix on the row with a zero byte keeps the whole literal; as a plain C string it would
// stop at that byte.
INSTANTIATE_TEST_SUITE_P(
    Table, LineSplitterTest,
    testing::Values(
        SplitCase{"Cr", {"AT\r"}, {"AT"}},
        SplitCase{"Lf", {"AT\n"}, {"AT"}},
        SplitCase{"CrLfIsOneEnd", {"AT\r\nATI\r\n"}, {"AT", "ATI"}},
        SplitCase{"LfCrIsTwoEndsWithAnEmptyLine", {"AT\n\rATI\n\r"}, {"AT", "ATI"}},
        SplitCase{"EmptyLinesDropped", {"\r\r\n\n\rAT\r\r"}, {"AT"}},
        SplitCase{"NoEndYet", {"AT"}, {}},
        SplitCase{"LineSplitAcrossReads", {"EC", "HO a", "b\r"}, {"ECHO ab"}},
        SplitCase{"CrLfSplitAcrossReads", {"AT\r", "\nATI\r", "\n"}, {"AT", "ATI"}},
        SplitCase{"LfAfterCrOfAnEarlierLineOnly", {"AT\r", "X\n"}, {"AT", "X"}},
        SplitCase{"ZeroAnd255InsideALine", {"ECHO \0\xff\x01"s, "z\r"}, {"ECHO \0\xff\x01z"s}},
        SplitCase{"ManyLinesInOneRead", {"A\rB\nC\r\nD\r"}, {"A", "B", "C", "D"}}),
    RowName());

} // namespace
