// The FLOOD stream: numbered lines while the time lasts, then an end line whose counts and checksum a reader can check.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Checksum.h"
#include "FloodStream.h"

namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock::time_point;

// A clock that moves only when told to.
struct FakeClock {
    Time now{};
    // The returned function holds a pointer to this clock, so the clock must stay in place and
    // outlive the stream that calls it. Each test therefore declares its clock before its stream.
    sim::FloodStream::Clock Reader()
    {
        return [this] { return now; };
    }
};

std::vector<std::string> SplitLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    // Each line keeps its "\r\n", so sizes and text compare directly with FloodLine. Bytes after
    // the last line end are dropped: "A\r\nB" gives only "A\r\n".
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end + 2 - start));
    return lines;
}

TEST(FloodStream, LinesAreNumberedAndTheEndLineSumsThemUp)
{
    FakeClock clock;
    sim::FloodStream flood(1s, clock.Reader());
    std::string lines;
    for (int piece = 0; piece < 3; ++piece) {
        lines += flood.Next(1000);
        clock.now += 300ms;
    }
    // The three pieces were taken at 0, 300 and 600 ms and the loop left the clock at 900. This
    // step makes it exactly 1000 ms, so reaching the limit, not passing it, must bring the end
    // line.
    clock.now += 100ms;
    const std::string end = flood.Next(1000);
    EXPECT_EQ(flood.Next(1000), "");

    const std::vector<std::string> split = SplitLines(lines);
    ASSERT_GT(split.size(), 3u);
    for (std::size_t n = 0; n < split.size(); ++n) {
        char number[32];
        std::snprintf(number, sizeof number, "FLOOD %06zu ", n);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix check.
        EXPECT_EQ(split[n].rfind(number, 0), 0u) << split[n];
        EXPECT_EQ(split[n], sim::FloodLine(n));
    }
    char expectedEnd[80];
    // The line count, byte count and checksum cover the numbered lines with their line ends, but
    // not the end line itself.
    std::snprintf(expectedEnd, sizeof expectedEnd, "FLOOD END %zu %zu %08x\r\n", split.size(), lines.size(),
                  sim::Fnv1a32(lines));
    EXPECT_EQ(end, expectedEnd);
}

TEST(FloodStream, TimeRunsFromTheFirstPieceNotFromConstruction)
{
    FakeClock clock;
    sim::FloodStream flood(1s, clock.Reader());
    // Ten seconds is past the one-second limit, so a stream timed from construction would answer
    // with its end line at once.
    clock.now += 10s;
    EXPECT_EQ(flood.Next(100).rfind("FLOOD 000000 ", 0), 0u);
    clock.now += 1s;
    EXPECT_EQ(flood.Next(100).rfind("FLOOD END ", 0), 0u);
}

TEST(FloodStream, PiecesAreWholeLinesOfAboutThePreferredSize)
{
    FakeClock clock;
    sim::FloodStream flood(1s, clock.Reader());
    const std::string piece = flood.Next(10'000);
    EXPECT_GE(piece.size(), 10'000u);
    EXPECT_LT(piece.size(), 10'000u + sim::FloodLine(0).size());
    EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
}

TEST(FloodLine, IsPrintableTextThatDiffersFromLineToLine)
{
    const std::string line = sim::FloodLine(123);
    EXPECT_EQ(line.rfind("FLOOD 000123 ", 0), 0u);
    for (const char c : line.substr(0, line.size() - 2))
        EXPECT_TRUE(c >= 32 && c < 127) << int(c);
    // "FLOOD 000123 " is 13 characters long, so this compares what follows the number; the number
    // alone would make any two lines differ.
    EXPECT_NE(line.substr(13), sim::FloodLine(124).substr(13));
    EXPECT_EQ(sim::FloodLine(1234567).rfind("FLOOD 1234567 ", 0), 0u);
}

} // namespace
