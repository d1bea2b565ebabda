// Pages on Linux: huge pages for large room, the ends mapped with MADV_POPULATE_WRITE.
#include "Pages.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::size_t PageBytes = 4096;
constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

// The address rounded down, or up, to a multiple of `unit` (a power of two).
std::uintptr_t AlignDown(const char* address, std::size_t unit)
{
    return reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t{unit - 1};
}

std::uintptr_t AlignUp(const char* address, std::size_t unit)
{
    return (reinterpret_cast<std::uintptr_t>(address) + unit - 1) & ~std::uintptr_t{unit - 1};
}

void Advise(std::uintptr_t from, std::uintptr_t to, int advice)
{
    if (from < to)
        madvise(reinterpret_cast<void*>(from), to - from, advice);
}

// Past a few megabytes the room not yet written is offered to the kernel for
// huge pages: filling 30 MB of fresh 4 KB pages takes 7,500 page faults, which
// under a hypervisor cost 10 to 45 us each. The ends of the room outside whole
// huge pages stay in 4 KB pages, mapped with one call each rather than a fault
// a page. Both are only hints; where the kernel declines them, nothing changes.
void AdviseRoom(const ByteString& bytes)
{
    const char* const unwritten = bytes.data() + bytes.size();
    const char* const end = bytes.data() + bytes.capacity();
    const std::uintptr_t from = AlignUp(unwritten, HugePageBytes);
    const std::uintptr_t to = AlignDown(end, HugePageBytes);
    if (to <= from)
        return;
    Advise(from, to, MADV_HUGEPAGE);
    Advise(AlignDown(unwritten, PageBytes), from, MADV_POPULATE_WRITE);
    Advise(to, AlignUp(end, PageBytes), MADV_POPULATE_WRITE);
}

}  // namespace

// The bytes held move into the new room only once it is advised: a string's
// own reserve would copy them first, into 4 KB pages.
void ReserveBytes(ByteString& bytes, std::size_t capacity)
{
    if (capacity <= bytes.capacity())
        return;
    ByteString room;
    room.reserve(capacity);
    AdviseRoom(room);
    room.append(bytes);
    bytes.swap(room);
}
