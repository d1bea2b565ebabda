// The ring of bytes that holds a port's input between the device and the reads.
#include "InputQueue.h"

#include <algorithm>
#include <cstring>

namespace serial {

InputQueue::InputQueue() : storage(std::make_unique_for_overwrite<char[]>(InputQueueCapacity)) {}

std::span<char> InputQueue::FreeSpace()
{
    // An empty ring starts again at its beginning: one read from the device can then fill the
    // largest piece, and a quiet port keeps reusing the same few pages.
    if (count == 0)
        first = 0;
    const std::size_t end = (first + count) % InputQueueCapacity;
    const std::size_t length = end < first ? first - end : InputQueueCapacity - end;
    return {storage.get() + end, Full() ? 0 : length};
}

void InputQueue::Added(std::size_t bytes)
{
    count += bytes;
    if (Full())
        takesInput = false;
}

InputQueue::Taken InputQueue::Take(char* destination, std::size_t size)
{
    const std::size_t taken = std::min(size, count);
    const std::size_t beforeWrap = std::min(taken, InputQueueCapacity - first);
    std::memcpy(destination, storage.get() + first, beforeWrap);
    std::memcpy(destination + beforeWrap, storage.get(), taken - beforeWrap);
    first = (first + taken) % InputQueueCapacity;
    count -= taken;
    const bool resumes = !takesInput && count <= InputQueueCapacity / 4;
    takesInput = takesInput || resumes;
    return {taken, resumes};
}

void InputQueue::Clear()
{
    count = 0;
    takesInput = true;
}

}
