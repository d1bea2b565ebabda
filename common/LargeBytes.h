// Room for texts of megabytes: a flood from the device, its hex form, the log's copy of it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "ByteString.h"

constexpr std::size_t PageBytes = 4096;
constexpr std::size_t HugePageBytes = std::size_t{2} << 20;
// Below this, touching room ahead of its use saves too little to be worth it.
constexpr std::size_t PreparedFrom = std::size_t{1} << 20;

// The address rounded down, or up, to a multiple of `unit` (a power of two).
inline std::uintptr_t AlignDown(const char* address, std::size_t unit)
{
    return reinterpret_cast<std::uintptr_t>(address) & ~std::uintptr_t{unit - 1};
}

inline std::uintptr_t AlignUp(const char* address, std::size_t unit)
{
    return (reinterpret_cast<std::uintptr_t>(address) + unit - 1) & ~std::uintptr_t{unit - 1};
}

// Reserves room for `capacity` bytes. Past a few megabytes the room not yet
// written is offered to the kernel for huge pages: filling 30 MB of fresh 4 KB
// pages takes 7,500 page faults, which under a hypervisor cost 13 to 45 us
// each and made up most of the time a 10 MB delivery took. The ends of the
// room outside whole huge pages stay in 4 KB pages; they are mapped with one
// call each rather than a fault a page. Both are only hints; where the kernel
// declines them, nothing changes.
inline void ReserveBytes(ByteString& bytes, std::size_t capacity)
{
    bytes.reserve(capacity);
#ifdef __linux__
    const char* const unwritten = bytes.data() + bytes.size();
    const char* const end = bytes.data() + bytes.capacity();
    const std::uintptr_t from = AlignUp(unwritten, HugePageBytes);
    const std::uintptr_t to = AlignDown(end, HugePageBytes);
    if (to <= from)
        return;
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    const std::uintptr_t headStart = AlignDown(unwritten, PageBytes);
    const std::uintptr_t tailEnd = AlignUp(end, PageBytes);
    madvise(reinterpret_cast<void*>(headStart), from - headStart, MADV_POPULATE_WRITE);
    madvise(reinterpret_cast<void*>(to), tailEnd - to, MADV_POPULATE_WRITE);
#endif
}

// Touches the room [from, to) of the string's capacity ahead of its use, so
// that writing there later costs no page faults: what filling fresh memory
// costs is paid now, at a moment the caller chooses. Only a hint, like the
// ones above.
inline void TouchBytes(ByteString& bytes, std::size_t from, std::size_t to)
{
#ifdef __linux__
    to = std::min(to, bytes.capacity());
    if (from >= to)
        return;
    const std::uintptr_t start = AlignDown(bytes.data() + from, PageBytes);
    const auto end = reinterpret_cast<std::uintptr_t>(bytes.data() + to);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
    (void)bytes;
    (void)from;
    (void)to;
#endif
}

// A text built in room made for a larger one keeps its place: the pages of
// the room past the text go back to the system, where moving the text into
// room of its own size would copy megabytes into fresh memory. Elsewhere the
// text moves.
inline void ReleaseUnusedRoom(ByteString& bytes)
{
#ifdef __linux__
    // The room holds capacity() + 1 bytes; the one after the text is its end mark.
    const std::uintptr_t from = AlignUp(bytes.data() + bytes.size() + 1, PageBytes);
    const std::uintptr_t to = AlignDown(bytes.data() + bytes.capacity() + 1, PageBytes);
    if (from < to)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    bytes.shrink_to_fit();
#endif
}

// Appends the bytes, in room reserved as above.
inline void AppendBytes(ByteString& to, std::string_view bytes)
{
    ReserveBytes(to, to.size() + bytes.size());
    to.append(bytes);
}

// A copy of the bytes in room reserved as above.
inline ByteString CopyBytes(std::string_view bytes)
{
    ByteString copy;
    AppendBytes(copy, bytes);
    return copy;
}
