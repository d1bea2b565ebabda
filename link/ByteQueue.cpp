// The receive accumulator's storage.
#include "ByteQueue.h"

#include <algorithm>

#include "LargeBytes.h"

void ByteQueue::Append(const char* data, std::size_t count)
{
    if (front_ > 0 && front_ >= Size()) {
        bytes_.erase(0, front_);
        front_ = 0;
    }
    if (bytes_.size() + count > bytes_.capacity())
        ReserveBytes(bytes_, std::max(2 * bytes_.capacity(), bytes_.size() + count));
    bytes_.append(data, count);
}

void ByteQueue::Consume(std::size_t count)
{
    front_ += std::min(count, Size());
    if (front_ == bytes_.size())
        Clear();
}

void ByteQueue::Clear()
{
    bytes_.clear();
    front_ = 0;
}
