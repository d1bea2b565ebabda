// The ring of bytes that holds a port's input between the device and the reads.
#include "InputQueue.h"

#include <algorithm>
#include <cstring>

namespace serial {

std::span<char> InputQueue::freeSpace()
{
    // An empty ring starts again at its beginning, so that one read can fill all of it.
    if (count == 0)
        first = 0;
    const std::size_t end = (first + count) % storage.size();
    const std::size_t length = end < first ? first - end : storage.size() - end;
    return {storage.data() + end, full() ? 0 : length};
}

void InputQueue::added(std::size_t bytes) { count += bytes; }

std::size_t InputQueue::take(char* destination, std::size_t size)
{
    const std::size_t taken = std::min(size, count);
    const std::size_t beforeWrap = std::min(taken, storage.size() - first);
    std::memcpy(destination, storage.data() + first, beforeWrap);
    std::memcpy(destination + beforeWrap, storage.data(), taken - beforeWrap);
    first = (first + taken) % storage.size();
    count -= taken;
    return taken;
}

}
