// Room made ready for a flood: the policy's sizes and shares at work.
#include "ReadyRoom.h"

#include <algorithm>
#include <new>
#include <utility>

using namespace flood_memory;

void ReadyRoom::PrepareGrowth(std::size_t held, std::size_t capacity)
{
    if (capacity < PreparedFrom || held <= capacity / 2)
        return;
    Prepare(QueueGrowth * capacity, QueueGrowth * capacity);
}

void ReadyRoom::PrepareShown(std::size_t size)
{
    if (size < PreparedFrom)
        return;
    Prepare(size, ShownGrowth * size);
}

// Room reserved and not touched costs address space only; where that runs
// out, the room is not prepared.
void ReadyRoom::Prepare(std::size_t size, std::size_t reserve)
{
    if (!PagesCanBeMadeReady)
        return;
    if (room_.capacity() < size) {
        Drop();
        try {
            ReserveBytes(room_, reserve);
        } catch (const std::bad_alloc&) {
            Drop();
            return;
        }
    }
    asked_ = size;
    const std::size_t due = std::min(size, ready_ + ShareBytes);
    TouchBytes(room_, ready_, due);
    ready_ = std::max(ready_, due);
}

ByteString ReadyRoom::Take(std::size_t size)
{
    if (size > Capacity() || 2 * size < asked_)
        return {};
    ready_ = 0;
    asked_ = 0;
    return std::exchange(room_, ByteString());
}

void ReadyRoom::Drop()
{
    room_ = ByteString();
    ready_ = 0;
    asked_ = 0;
}
