// The reply to FLOOD: numbered text lines for a while, then a line that lets the reader check all of them.
#include "FloodStream.h"

#include <cstdio>
#include <utility>

#include "Checksum.h"

namespace sim {

// Builds the flood text and the totals that its end line reports. The first call of Next sets the
// deadline; until then it hands out batches from Lines, afterwards the end line once and then
// empty strings. Lines updates count, bytes and checksum as it goes, so sent text need not be
// kept.
std::string FloodLine(std::uint64_t number)
{
    char head[32];
    std::snprintf(head, sizeof head, "FLOOD %06llu ", static_cast<unsigned long long>(number));
    std::string line = head;
    for (std::uint64_t i = 0; i < 52; ++i)
        line += static_cast<char>('a' + (number + i) % 26);
    line += "\r\n";
    return line;
}

std::string FloodEndLine(std::uint64_t lines, std::uint64_t bytes, std::uint32_t checksum)
{
    char line[80];
    std::snprintf(line, sizeof line, "FLOOD END %llu %llu %08x\r\n", static_cast<unsigned long long>(lines),
                  static_cast<unsigned long long>(bytes), static_cast<unsigned>(checksum));
    return line;
}

FloodStream::FloodStream(std::chrono::nanoseconds duration, Clock clock)
    : duration_(duration)
    , clock_(std::move(clock))
    , checksum_(Fnv1a32Basis)
{
}

std::string FloodStream::Next(std::size_t preferred)
{
    if (ended_)
        return {};
    const auto now = clock_();
    if (!deadline_)
        deadline_ = now + duration_;
    // With a zero duration the first call already fails this test and gives the end line.
    if (now < *deadline_)
        return Lines(preferred);
    ended_ = true;
    return FloodEndLine(lines_, bytes_, checksum_);
}

std::string FloodStream::Lines(std::size_t preferred)
{
    std::string piece;
    // Gives at least one line even when preferred is 0, since an empty piece would mean the end.
    do {
        const std::string line = FloodLine(lines_++);
        bytes_ += line.size();
        checksum_ = Fnv1a32(line, checksum_);
        piece += line;
    } while (piece.size() < preferred);
    return piece;
}

} // namespace sim
