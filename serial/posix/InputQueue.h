// A port's input queue: the bytes its driver has taken off the device and no read has taken yet.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace serial {

// A Windows serial driver keeps reading the line into its input queue between reads (SetupComm's
// size is only a recommendation), so a sender is not held back while the program is busy elsewhere.
// The link takes its input on a 25 ms timer; this holds what a device sending 10 MB/s or more
// delivers in a tick that comes several ticks late. When it is full the driver stops reading the
// device, and the tty's buffer in the kernel then holds the sender back: no byte is dropped.
constexpr std::size_t InputQueueCapacity = 1024 * 1024;

// A ring of bytes, oldest first. Its storage is left unwritten until bytes arrive, so a port
// that receives little never touches most of it.
//
// Once full, it takes no input until reads have drained it to a quarter. Taking input again as
// soon as a read frees a few bytes would have the driver read the device a few bytes at a time, in
// step with the reads: each read of the queue would wake the driver, and a reader draining a flood
// would find it full again after every read, and never be done. From a quarter, a reader is
// usually done before the driver has read much more.
class InputQueue {
public:
    InputQueue();

    std::size_t Size() const { return count_; }
    bool Empty() const { return count_ == 0; }
    bool Full() const { return count_ == InputQueueCapacity; }
    // Whether the driver is to read the device into it.
    bool TakesInput() const { return takesInput_; }

    // The free bytes that follow the newest, in one piece, for a read from the device to fill;
    // then Added says how many it filled.
    std::span<char> FreeSpace();
    void Added(std::size_t bytes);

    struct Taken {
        std::size_t count;
        // The take drained a queue that took no input far enough that it
        // takes input again: the driver is to read the device once more.
        bool resumesInput;
    };
    // Moves up to `size` of the oldest bytes to `destination`.
    Taken Take(char* destination, std::size_t size);
    void Clear();

private:
    std::unique_ptr<char[]> storage_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    bool takesInput_ = true;
};

}
