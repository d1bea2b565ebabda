// The ring of bytes that holds a port's input between the device and the reads.
#include "InputQueue.h"

#include <algorithm>
#include <cstring>

namespace serial {

InputQueue::InputQueue() : storage_(std::make_unique_for_overwrite<char[]>(InputQueueCapacity)) {}

std::span<char> InputQueue::FreeSpace()
{
    // An empty ring starts again at its beginning: one read from the device can then fill the
    // largest piece, and a quiet port keeps reusing the same few pages.
    if (count_ == 0)
        first_ = 0;
    const std::size_t end = (first_ + count_) % InputQueueCapacity;
    const std::size_t length = end < first_ ? first_ - end : InputQueueCapacity - end;
    return {storage_.get() + end, Full() ? 0 : length};
}

void InputQueue::Added(std::size_t bytes)
{
    count_ += bytes;
    if (Full())
        takesInput_ = false;
}

InputQueue::Taken InputQueue::Take(char* destination, std::size_t size)
{
    const std::size_t taken = std::min(size, count_);
    const std::size_t beforeWrap = std::min(taken, InputQueueCapacity - first_);
    std::memcpy(destination, storage_.get() + first_, beforeWrap);
    std::memcpy(destination + beforeWrap, storage_.get(), taken - beforeWrap);
    first_ = (first_ + taken) % InputQueueCapacity;
    count_ -= taken;
    const bool resumes = !takesInput_ && count_ <= InputQueueCapacity / 4;
    takesInput_ = takesInput_ || resumes;
    return {taken, resumes};
}

void InputQueue::Clear()
{
    count_ = 0;
    takesInput_ = true;
}

}
