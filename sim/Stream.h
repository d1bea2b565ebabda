// A reply produced piece by piece, so that a long output never sits whole in memory.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

class Stream {
public:
    virtual ~Stream() = default;
    // The next piece, of about `preferred` bytes; empty once the stream has ended.
    virtual std::string Next(std::size_t preferred) = 0;
};

} // namespace sim
