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
// The queue's room never outlives its bytes: emptied, it gives its room back,
// so that what a flood needed is not kept once the flood is delivered.
class ByteQueue {
public:
    // The bytes held, oldest first; while a loan is open (or after one ended
    // with no memory to join them), the bytes appended meanwhile wait aside
    // and are not part of it yet.
    std::string_view View() const { return std::string_view(bytes_).substr(front_); }
    // Every byte held, those waiting aside included.
    std::size_t Size() const { return bytes_.size() - front_ + aside_.size(); }
    bool Empty() const { return Size() == 0; }

    // Raises std::bad_alloc, changing nothing, when there is no memory for
    // the bytes.
    void Append(const char* data, std::size_t count);
    void Consume(std::size_t count);

    // Every byte held, lent as one string: a handler that takes a const
    // reference reads the queue's own bytes, and nothing is copied for it.
    // While the loan lasts, appends wait aside, so that the string does not
    // change under its reader; they join the queue, behind whatever is still
    // held, when the loan ends. Consuming during the loan is allowed. Opening
    // a loan raises std::bad_alloc when bytes waiting aside from an earlier
    // loan cannot join for want of memory.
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

    // The room the queue and the bytes waiting aside hold.
    std::size_t Capacity() const { return bytes_.capacity() + aside_.capacity(); }

private:
    // Erases the consumed bytes at the front.
    void DropConsumed();
    // Gives the room back once every byte in it is consumed, unless it is lent.
    void ReleaseIfConsumed();
    // Brings the bytes waiting aside behind the others.
    void JoinAside();

    ByteString bytes_;
    std::size_t front_ = 0;
    bool lent_ = false;
    ByteString aside_;
};
