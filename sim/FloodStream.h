// The reply to FLOOD: numbered text lines for a while, then a line that lets the reader check all of them.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Stream.h"

namespace sim {

// Line n (from 0) is "FLOOD " + n as at least six decimal digits + " " + 52 letters a..z, cycling, starting at letter
// n % 26 + "\r\n". After the last one comes "FLOOD END <lines> <bytes> <checksum>\r\n": the count of lines, the count
// of their bytes, and the FNV-1a 32-bit checksum of those bytes (Checksum.h) as eight lower-case hex digits.
std::string FloodLine(std::uint64_t number);
std::string FloodEndLine(std::uint64_t lines, std::uint64_t bytes, std::uint32_t checksum);

class FloodStream : public Stream {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The time runs from the first call of Next, when the line starts taking the output, not from construction.
    explicit FloodStream(std::chrono::nanoseconds duration, Clock clock = std::chrono::steady_clock::now);
    std::string Next(std::size_t preferred) override;

private:
    std::string Lines(std::size_t preferred);

    std::chrono::nanoseconds duration_;
    Clock clock_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::uint64_t lines_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint32_t checksum_;
    bool ended_ = false;
};

} // namespace sim
