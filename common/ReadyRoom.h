// Room for a large text that is still on its way, made ready while it comes.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

#include "ByteString.h"
#include "LargeBytes.h"

// Filling fresh memory costs about 2 ms a megabyte on this kind of machine: a
// text of tens of megabytes built in one step stalls its thread for as long.
// A caller that sees such a text coming prepares its room a step at a time
// and builds the text in it later, writing only memory already in place.
class ReadyRoom {
public:
    // Makes room for a text of `size` bytes ready, a share at a time: each
    // call touches it a huge page at a time and starts none once TimeShare has
    // passed, so that no call stalls its thread for long; room that lags
    // behind catches up over the next calls.
    // Room too small is given up for room of four times the size: room
    // reserved and not touched costs address space only. Moving touches the
    // text's room anew, but mostly in the memory the old room has just given
    // back, which takes several times less than fresh memory. Small sizes are
    // not worth preparing.
    void Prepare(std::size_t size)
    {
        if (size < PreparedFrom)
            return;
        if (room_.capacity() < size) {
            room_ = ByteString();
            ReserveBytes(room_, Growth * size);
            ready_ = 0;
        }
        asked_ = size;
        const auto start = std::chrono::steady_clock::now();
        while (ready_ < size && std::chrono::steady_clock::now() - start < TimeShare) {
            const std::size_t due = std::min(size, ready_ + HugePageBytes);
            TouchBytes(room_, ready_, due);
            ready_ = due;
        }
    }

    // The room, empty, for a text of at most `size` bytes if it was prepared
    // for that text; otherwise a string of its own. A text under half the
    // size the room was prepared for leaves the room to the text it is for.
    ByteString Take(std::size_t size)
    {
        if (size > room_.capacity() || 2 * size < asked_)
            return {};
        ready_ = 0;
        asked_ = 0;
        return std::exchange(room_, ByteString());
    }

private:
    static constexpr std::size_t Growth = 4;
    // Time for 4 MB of fresh memory, more than a tick of a 40 MB/s flood
    // needs once shown in hex (3 MB).
    static constexpr std::chrono::milliseconds TimeShare{8};

    ByteString room_;
    std::size_t ready_ = 0;
    std::size_t asked_ = 0;
};
