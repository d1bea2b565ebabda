// The receive accumulator's storage: bytes appended at the back, consumed from the front.
#pragma once

#include <cstddef>
#include <string_view>

#include "ByteString.h"

// Consuming from the front only moves an offset; the consumed bytes are
// dropped when the queue empties or, at the next append, once they outweigh
// the bytes still held. Taking lines off the front of a large accumulator one
// by one is therefore linear in its size, not quadratic.
//
// A queue of megabytes grows into room made ready while it fills (see
// PrepareGrowth), so that no single append pays for touching fresh memory.
class ByteQueue {
public:
    std::string_view View() const { return std::string_view(bytes_).substr(front_); }
    std::size_t Size() const { return bytes_.size() - front_; }
    bool Empty() const { return Size() == 0; }

    void Append(const char* data, std::size_t count);
    void Consume(std::size_t count);
    void Clear();
    // Makes a share of the room a large queue will grow into ready. Called
    // once after a batch of appends rather than in each, so that appending
    // stays cheap; without it, growing touches its fresh room at once.
    void PrepareGrowth();

    // Every byte held, lent as one string: a handler that takes a const
    // reference reads the queue's own bytes, and nothing is copied for it.
    // While the loan lasts, appends wait aside, so that the string does not
    // change under its reader; they join the queue, behind whatever is still
    // held, when the loan ends. Consuming during the loan is allowed.
    class Loan {
    public:
        explicit Loan(ByteQueue& queue);
        ~Loan();
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

        const ByteString& Bytes() const { return queue_.bytes_; }

    private:
        ByteQueue& queue_;
    };

private:
    // Erases the consumed bytes at the front.
    void DropConsumed();
    // Gives back the room prepared for growth.
    void DropPreparedRoom();
    void Grow(std::size_t needed);

    ByteString bytes_;
    std::size_t front_ = 0;
    bool lent_ = false;
    ByteString appendedWhileLent_;
    // The room bytes_ moves to when it is full, and how much of it is touched.
    ByteString next_;
    std::size_t nextReady_ = 0;
};
