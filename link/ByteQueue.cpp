// The receive accumulator's storage.
#include "ByteQueue.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Pages.h"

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
        ReserveBytes(bytes_, std::max(2 * bytes_.capacity(), bytes_.size() + count));
    bytes_.append(data, count);
}

void ByteQueue::Consume(std::size_t count)
{
    front_ += std::min(count, bytes_.size() - front_);
    ReleaseIfConsumed();
}

void ByteQueue::DropConsumed()
{
    bytes_.erase(0, front_);
    front_ = 0;
}

// Clearing would keep the room; swapping with an empty string lets it go.
void ByteQueue::ReleaseIfConsumed()
{
    if (front_ == bytes_.size() && !lent_) {
        ByteString().swap(bytes_);
        front_ = 0;
    }
}

// When every byte held is consumed, the bytes aside take the queue's place,
// room and all, and the queue's room goes; neither allocates.
void ByteQueue::JoinAside()
{
    if (aside_.empty())
        return;
    if (front_ == bytes_.size()) {
        bytes_.swap(aside_);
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

// A loan ends without raising: the bytes that waited aside join behind what
// the handler left (when it took every byte, the usual end, they take the
// lent room's place), or, with no memory for that, go on waiting until the
// next append or loan.
ByteQueue::Loan::~Loan()
{
    queue_.lent_ = false;
    try {
        queue_.JoinAside();
    } catch (const std::bad_alloc&) {
        return;
    }
    queue_.ReleaseIfConsumed();
}
