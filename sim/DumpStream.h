// The reply to DUMP: the first N bytes of the DUMP sequence.
#pragma once

#include <cstdint>

#include "Stream.h"

namespace sim {

class DumpStream : public Stream {
public:
    explicit DumpStream(std::uint64_t count);
    std::string Next(std::size_t preferred) override;

private:
    std::uint64_t count_;
    std::uint64_t produced_ = 0;
};

} // namespace sim
