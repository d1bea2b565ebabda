// The receive accumulator's storage.
#include "ByteQueue.h"

#include <algorithm>
#include <new>
#include <utility>

using namespace flood_memory;

void ByteQueue::Append(const char* data, std::size_t count)
{
    if (lent_) {
        aside_.append(data, count);
        return;
    }
    JoinAside();
    if (front_ > 0 && front_ >= bytes_.size() - front_)
        DropConsumed();
    if (bytes_.size() + count > bytes_.capacity())
        Grow(bytes_.size() + count);
    bytes_.append(data, count);
}

// Emptied, the queue keeps its room, already touched, for the next burst.
void ByteQueue::Consume(std::size_t count)
{
    front_ += std::min(count, bytes_.size() - front_);
    if (front_ == bytes_.size() && !lent_) {
        bytes_.clear();
        front_ = 0;
    }
}

void ByteQueue::DropConsumed()
{
    bytes_.erase(0, front_);
    front_ = 0;
}

// Moves into the prepared room when it suits; the copy then writes memory
// that is already touched. Otherwise reserves room of its own.
void ByteQueue::Grow(std::size_t needed)
{
    ByteString room = next_.Take(needed);
    if (room.capacity() < needed) {
        ReserveBytes(bytes_, std::max(QueueGrowth * bytes_.capacity(), needed));
        return;
    }
    room.append(bytes_, front_);
    front_ = 0;
    bytes_.swap(room);
}

void ByteQueue::PrepareGrowth()
{
    next_.PrepareGrowth(bytes_.size(), bytes_.capacity());
}

// When every byte held is consumed, the bytes aside move into the queue's
// room if it holds them, which keeps that room (touched already) for what
// comes next, and take their own room's place otherwise; neither allocates.
void ByteQueue::JoinAside()
{
    if (aside_.empty())
        return;
    if (front_ == bytes_.size()) {
        if (aside_.size() <= bytes_.capacity())
            bytes_.assign(aside_);
        else
            bytes_.swap(aside_);
        // Cleared, aside_ would keep its room (after the swap, the queue's old one).
        ByteString().swap(aside_);
        front_ = 0;
        return;
    }
    DropConsumed();
    bytes_.append(aside_);
    ByteString().swap(aside_);
}

ByteQueue::Loan::Loan(ByteQueue& queue) : queue_(queue)
{
    queue_.JoinAside();
    queue_.DropConsumed();
    queue_.lent_ = true;
}

// A loan ends without raising: when the handler took every byte (the usual
// end), the bytes that waited aside take the lent room's place; otherwise
// they join behind what is left, or, with no memory for that, go on waiting
// until the next append or loan.
ByteQueue::Loan::~Loan()
{
    queue_.lent_ = false;
    try {
        queue_.JoinAside();
    } catch (const std::bad_alloc&) {
        return;
    }
    if (queue_.front_ == queue_.bytes_.size()) {
        queue_.bytes_.clear();
        queue_.front_ = 0;
    }
}
