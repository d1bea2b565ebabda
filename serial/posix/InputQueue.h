// A port's input queue: the bytes its driver has read from the device and no read has taken yet.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace serial {

// Room for several of the link's 25 ms polls at the fastest rates adapters run (4 Mbit/s is
// about 10 KiB a poll), so the device is not held back between polls, and for many large reads
// from a pty, whose own buffer holds only 13 to 20 KiB. A reader that stops costs no more than this.
constexpr std::size_t inputQueueCapacity = 64 * 1024;

// A ring of bytes, oldest first.
class InputQueue {
public:
    InputQueue() : storage(inputQueueCapacity) {}

    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    bool full() const { return count == storage.size(); }

    // The free bytes that follow the newest, in one piece, for a read from the device to fill;
    // then `added` says how many it filled.
    std::span<char> freeSpace();
    void added(std::size_t bytes);

    // Moves up to `size` of the oldest bytes to `destination`; how many it moved.
    std::size_t take(char* destination, std::size_t size);
    void clear() { count = 0; }

private:
    std::vector<char> storage;
    std::size_t first = 0;
    std::size_t count = 0;
};

}
