// The accumulator when memory runs short: nothing it holds is lost or reordered.
#include <new>
#include <optional>

#include <gtest/gtest.h>

#include "ByteQueue.h"
#include "ScarceMemory.h"

namespace {

constexpr std::size_t Megabyte = 1 << 20;

ByteString Bytes(std::size_t count, char first)
{
    ByteString bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(first + i % 50);
    return bytes;
}

TEST(MemoryShortage, AnAppendThatFindsNoRoomRaisesAndChangesNothing)
{
    ByteQueue queue;
    const ByteString held = Bytes(Megabyte, 'a');
    queue.Append(held.data(), held.size());
    const ByteString more = Bytes(queue.Capacity() - held.size() + 1, 'b');
    {
        const ScarceMemory scarce(queue.Capacity() + 1);
        EXPECT_THROW(queue.Append(more.data(), more.size()), std::bad_alloc);
    }
    EXPECT_TRUE(queue.View() == held);
    queue.Append(more.data(), more.size());
    EXPECT_TRUE(queue.View() == held + more);
}

// A handler that raised left bytes behind; the bytes that came meanwhile
// cannot join them for want of memory, so they wait aside, counted, and join
// at the next append, in order.
TEST(MemoryShortage, BytesThatCannotJoinAfterALoanWaitForTheNextAppend)
{
    ByteQueue queue;
    const ByteString lent = Bytes(Megabyte, 'a');
    queue.Append(lent.data(), lent.size());
    const std::size_t room = queue.Capacity();
    const ByteString aside = Bytes(room, 'b');
    std::optional<ByteQueue::Loan> loan(std::in_place, queue);
    queue.Append(aside.data(), aside.size());
    queue.Consume(10);
    {
        const ScarceMemory scarce(room + 1);
        loan.reset();
        EXPECT_GT(scarce.Refused(), 0u);
    }
    EXPECT_EQ(queue.Size(), lent.size() - 10 + aside.size());
    queue.Append("!", 1);
    EXPECT_TRUE(queue.View() == lent.substr(10) + aside + "!");
}

}  // namespace
