// The reply to DUMP: the first N bytes of the DUMP sequence.
#include "DumpStream.h"

#include <algorithm>

#include "Sequence.h"

namespace sim {

DumpStream::DumpStream(std::uint64_t count)
    : count_(count)
{
}

std::string DumpStream::Next(std::size_t preferred)
{
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(preferred, count_ - produced_));
    std::string piece(size, '\0');
    FillDumpSequence(produced_, reinterpret_cast<unsigned char*>(piece.data()), size);
    produced_ += size;
    return piece;
}

} // namespace sim
