// The receive accumulator's storage.
#include "ByteQueue.h"

#include <algorithm>

#include "LargeBytes.h"

namespace {

// The room to move to is touched in steps of at least a huge page, and of at
// most this much a batch: about 8 ms of fresh memory.
constexpr std::size_t MaxShare = std::size_t{4} << 20;

}  // namespace

void ByteQueue::Append(const char* data, std::size_t count)
{
    if (lent_) {
        appendedWhileLent_.append(data, count);
        return;
    }
    if (front_ > 0 && front_ >= Size())
        DropConsumed();
    if (bytes_.size() + count > bytes_.capacity())
        Grow(bytes_.size() + count);
    bytes_.append(data, count);
}

void ByteQueue::Consume(std::size_t count)
{
    front_ += std::min(count, Size());
    if (front_ == bytes_.size())
        Clear();
}

// The room keeps its capacity, already touched, for the next burst; room
// prepared for growth that did not come is given back.
void ByteQueue::Clear()
{
    bytes_.clear();
    front_ = 0;
    DropPreparedRoom();
}

void ByteQueue::DropConsumed()
{
    bytes_.erase(0, front_);
    front_ = 0;
}

void ByteQueue::DropPreparedRoom()
{
    next_ = ByteString();
    nextReady_ = 0;
}

// Moves into the prepared room when it is large enough; the copy then writes
// memory that is already touched. Otherwise reserves room as before.
void ByteQueue::Grow(std::size_t needed)
{
    if (next_.capacity() < needed) {
        ReserveBytes(bytes_, std::max(2 * bytes_.capacity(), needed));
        return;
    }
    next_.append(bytes_, front_);
    front_ = 0;
    bytes_.swap(next_);
    DropPreparedRoom();
}

// Filling fresh memory costs about 2 ms a megabyte on this kind of machine,
// so growing a queue of 8 MB into 16 MB in one append stalled the GUI thread
// for tens of milliseconds. Once a large queue is half full, room of twice
// its capacity is reserved and touched four times as fast as the queue
// fills, at most MaxShare a batch: the room is ready when the queue is full,
// and its cost is spread over the batches that fill the second half. Should
// a batch outrun it, the growth touches only what is still missing.
void ByteQueue::PrepareGrowth()
{
    const std::size_t capacity = bytes_.capacity();
    const std::size_t half = capacity / 2;
    if (capacity < PreparedFrom || bytes_.size() <= half)
        return;
    if (next_.capacity() < 2 * capacity) {
        DropPreparedRoom();
        ReserveBytes(next_, 2 * capacity);
    }
    const std::size_t due = std::min({next_.capacity(), 4 * (bytes_.size() - half), nextReady_ + MaxShare});
    if (due < nextReady_ + HugePageBytes && due < next_.capacity())
        return;
    TouchBytes(next_, nextReady_, due);
    nextReady_ = due;
}

ByteQueue::Loan::Loan(ByteQueue& queue) : queue_(queue)
{
    queue_.DropConsumed();
    queue_.lent_ = true;
}

ByteQueue::Loan::~Loan()
{
    queue_.lent_ = false;
    if (queue_.appendedWhileLent_.empty())
        return;
    const ByteString waiting = std::move(queue_.appendedWhileLent_);
    queue_.appendedWhileLent_.clear();
    queue_.Append(waiting.data(), waiting.size());
}
