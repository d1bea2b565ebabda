// The receive accumulator's storage: bytes appended at the back, consumed from the front.
#pragma once

#include <cstddef>
#include <string_view>

#include "ByteString.h"

// Consuming from the front only moves an offset; the consumed bytes are
// dropped when the queue empties or, at the next append, once they outweigh
// the bytes still held. Taking lines off the front of a large accumulator one
// by one is therefore linear in its size, not quadratic.
class ByteQueue {
public:
    std::string_view View() const { return std::string_view(bytes_).substr(front_); }
    std::size_t Size() const { return bytes_.size() - front_; }
    bool Empty() const { return Size() == 0; }

    void Append(const char* data, std::size_t count);
    void Consume(std::size_t count);
    void Clear();

private:
    ByteString bytes_;
    std::size_t front_ = 0;
};
