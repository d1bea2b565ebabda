// Room made ready for a flood: the policy's sizes and shares at work.
#include "ReadyRoom.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

using namespace flood_memory;

// From half full, the room is touched GrowthPace times as fast as the queue
// fills, so that it is ready when the queue is full and no more of it is
// touched than the queue's filling has called for.
void ReadyRoom::PrepareGrowth(std::size_t held, std::size_t capacity)
{
    if (capacity < PreparedFrom || held <= capacity / 2)
        return;
    const std::size_t room = QueueGrowth * capacity;
    Prepare(room, room, std::min(room, GrowthPace * (held - capacity / 2)));
}

void ReadyRoom::PrepareShown(std::size_t size)
{
    if (size < PreparedFrom)
        return;
    Prepare(size, ShownGrowth * size, size);
}

// Room reserved and not touched costs address space only; where that runs
// out, the room is not prepared.
void ReadyRoom::Prepare(std::size_t size, std::size_t reserve, std::size_t due)
{
    if (!PagesCanBeMadeReady)
        return;
    if (Capacity() < size) {
        Drop();
        try {
            ReserveBytes(room_, reserve);
        } catch (const std::bad_alloc&) {
            Drop();
            return;
        }
    }
    asked_ = size;
    const auto start = std::chrono::steady_clock::now();
    while (ready_ < due && std::chrono::steady_clock::now() - start < TimeShare) {
        const std::size_t step = std::min(due, ready_ + StepBytes);
        TouchBytes(room_, ready_, step);
        ready_ = step;
    }
}

ByteString ReadyRoom::Take(std::size_t size)
{
    if (size > Capacity() || 2 * size < asked_)
        return {};
    ready_ = 0;
    asked_ = 0;
    return std::exchange(room_, ByteString());
}

// Assigning an empty string would keep the room: a move from a string short
// enough to live inside its object copies the characters and leaves the
// target's buffer where it was.
void ReadyRoom::Drop()
{
    ByteString().swap(room_);
    ready_ = 0;
    asked_ = 0;
}
