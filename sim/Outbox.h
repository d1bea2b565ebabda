// The device's output queue: answers received lines one after another, in the order they came.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "Stream.h"

namespace sim {

// Lines wait here until every earlier reply, streams included, has been written in full. Only the piece being
// written is held in memory, however long a reply is.
class Outbox {
public:
    static constexpr std::size_t PieceSize = 64 * 1024;

    void AddLine(std::string line);
    // The bytes to write next; empty when every line received so far has been answered.
    std::string_view Pending();
    // Marks the first `count` bytes of Pending as written.
    void Consume(std::size_t count);

private:
    std::deque<std::string> lines_;
    std::string piece_;
    std::size_t written_ = 0;
    std::unique_ptr<Stream> stream_;
};

} // namespace sim
