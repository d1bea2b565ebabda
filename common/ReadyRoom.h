// The memory a flood from the device needs, made ready while it comes in: the one policy, for the accumulator's
// growth and for the shown form of the delivery that ends the flood.
#pragma once

#include <chrono>
#include <cstddef>

#include "ByteString.h"
#include "Pages.h"

// Why: filling fresh memory costs about 2 ms a megabyte on this kind of
// machine (a virtual machine, where a page fault costs 13 to 45 us). A flood
// of 10 MB gathers in an accumulator that doubles its room from 8 to 16 MB on
// the way, and is shown in one delivery as 30 MB of hex. Measured with
// bench/window_bench ticks, 10 runs: with nothing made ready, the longest
// tick that only appended took 25 ms (median; 39 ms at worst) and the
// delivery ticks reached 55 and 86 ms; with this policy, 5.0 ms (6.5 ms at
// worst), and the delivery ticks 14 ms (15.5 ms at worst).
//
// When memory is touched for a flood, how much, and on which tick:
// - Each tick that takes reads off the line ends with TCom::ReadsTaken:
//   1. the accumulator, from half full, makes ready the room it will move
//      into when full, QueueGrowth times its capacity, GrowthPace times as
//      fast as it fills: the room is ready when the queue is full;
//   2. the window makes ready the room for the shown form of every byte
//      waiting (3 bytes a byte), reserving ShownGrowth times that, so that the
//      room moves to larger room only now and then as the flood grows.
//   Each room is touched StepBytes (a huge page) at a time, and starts no
//   step once TimeShare has passed in the tick: no tick stalls for long, and
//   a room that lags (the shown form's, just moved to larger room) catches up
//   on the next ticks, several times faster in the memory the old room gave
//   back than in fresh memory.
// - Nothing is prepared for texts under PreparedFrom: they cost too little.
// - On the delivery tick the accumulator gives its growth room back (the
//   flood has paused), and the shown form is built in the room made ready for
//   it, if that room was made for a text at most twice its size.
// - A text built in room more than a quarter larger than itself
//   (HoldsRoomToRelease) keeps its place and gives the pages past its end back.
// - So what is touched never exceeds what the flood has called for, and what
//   is reserved ahead of the delivery at most twice what it needs.
// - Preparing never fails: room that cannot be had is not prepared, and the
//   delivery then takes exactly the room it needs.
// - Where pages cannot be made ready (PagesCanBeMadeReady), nothing is
//   reserved ahead or touched, and nothing has to be given back.
namespace flood_memory {

inline constexpr std::size_t PreparedFrom = std::size_t{1} << 20;
inline constexpr std::chrono::milliseconds TimeShare{8};
inline constexpr std::size_t StepBytes = std::size_t{2} << 20;
inline constexpr std::size_t QueueGrowth = 2;
inline constexpr std::size_t GrowthPace = 2 * QueueGrowth;
inline constexpr std::size_t ShownGrowth = 2;

// Whether a text's room is so much larger than it that the rest goes back.
inline bool HoldsRoomToRelease(const ByteString& text)
{
    return text.capacity() > text.size() + text.size() / 4;
}

}  // namespace flood_memory

// Room for a text still on its way, made ready a share at a time.
class ReadyRoom {
public:
    // Room of QueueGrowth times the accumulator's capacity, from half full.
    void PrepareGrowth(std::size_t held, std::size_t capacity);
    // Room for a shown form of `size` bytes, reserving ShownGrowth times that.
    void PrepareShown(std::size_t size);

    // The room, empty, for a text of `size` bytes if it was made ready for a
    // text of that size or up to twice it; otherwise an empty string.
    ByteString Take(std::size_t size);
    // Gives the room back.
    void Drop();

    // The room's size; 0 while there is none.
    std::size_t Capacity() const { return asked_ > 0 ? room_.capacity() : 0; }
    // How much of the room, from its start, is touched.
    std::size_t Ready() const { return ready_; }

private:
    // Makes room for `size` bytes ready up to `due`, one share at most: room
    // smaller than `size` is given up for room of `reserve` bytes.
    void Prepare(std::size_t size, std::size_t reserve, std::size_t due);

    ByteString room_;
    std::size_t ready_ = 0;
    std::size_t asked_ = 0;
};
