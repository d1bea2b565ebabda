// The reply to DUMP: the first N bytes of the DUMP sequence.
#include "DumpStream.h"

#include <algorithm>

#include "Sequence.h"

namespace sim {

DumpStream::DumpStream(std::uint64_t count)
    : count(count)
{
}

std::string DumpStream::Next(std::size_t preferred)
{
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(preferred, count - produced));
    std::string piece(size, '\0');
    FillDumpSequence(produced, reinterpret_cast<unsigned char*>(piece.data()), size);
    produced += size;
    return piece;
}

} // namespace sim
