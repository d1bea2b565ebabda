// The device's command interpreter: one received line in, the reply out, with no input or output of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Stream.h"

namespace sim {

inline constexpr std::uint64_t MaxDumpBytes = 100'000'000;
inline constexpr double MaxFloodSeconds = 3600;

// What the device sends for one line: `bytes` first, then everything `stream` yields, if there is one.
struct Reply {
    std::string bytes;
    std::unique_ptr<Stream> stream;
};

// The command word (up to the first space) is matched without regard to case; the rest of the line is its argument.
// AT, ATI and HELLO take no argument; ECHO sends its argument back exactly; DUMP takes a byte count and FLOOD a
// number of seconds (fractions allowed). Anything else, or an argument out of range, is answered "ERROR".
Reply Interpret(std::string_view line);

} // namespace sim
