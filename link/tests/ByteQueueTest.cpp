// The accumulator's storage: growing whatever has been consumed from its front, giving its room back once emptied,
// and the appends that wait aside while its bytes are lent to a handler.
#include <cstddef>
#include <string_view>

#include <gtest/gtest.h>

#include "ByteQueue.h"
#include "RowName.h"

namespace {

// Bytes that differ from their neighbours, so that a copy from the wrong place shows.
class Pattern {
public:
    ByteString Next(std::size_t count)
    {
        ByteString bytes(count, '\0');
        for (char& c : bytes)
            c = static_cast<char>(' ' + (at_++ * 7919 / 256) % 95);
        return bytes;
    }

private:
    std::size_t at_ = 0;
};

constexpr std::size_t Chunk = 64 * 1024;

// Bytes appended in chunks until the queue has grown six times, with a third
// of them consumed from the front halfway when `consumed`: growing then moves
// what is left, from the first byte still held.
struct GrowthCase {
    const char* name;
    bool consumed;
};

class GrowthTest : public testing::TestWithParam<GrowthCase> {};

TEST_P(GrowthTest, KeepsEveryByteInOrder)
{
    ByteQueue queue;
    Pattern pattern;
    ByteString held;
    std::size_t growths = 0;
    bool consumed = false;
    while (growths < 6) {
        const std::size_t capacity = queue.Capacity();
        const ByteString bytes = pattern.Next(Chunk + 17);
        queue.Append(bytes.data(), bytes.size());
        held += bytes;
        growths += queue.Capacity() != capacity;
        if (GetParam().consumed && growths == 3 && !consumed) {
            queue.Consume(held.size() / 3);
            held.erase(0, held.size() / 3);
            consumed = true;
        }
    }
    EXPECT_TRUE(queue.View() == held) << "bytes lost, repeated or moved while growing";
    EXPECT_EQ(queue.Size(), held.size());
}

INSTANTIATE_TEST_SUITE_P(Fronts, GrowthTest,
                         testing::Values(GrowthCase{"FrontKept", false}, GrowthCase{"FrontConsumed", true}),
                         RowName());

// What a flood needed is not kept: emptied, however it empties, the queue
// holds no more room than a new one.
TEST(RoomTest, AnEmptiedQueueHoldsNoRoom)
{
    const std::size_t none = ByteQueue().Capacity();
    Pattern pattern;
    const ByteString flood = pattern.Next(8 * Chunk);
    ByteQueue consumed;
    consumed.Append(flood.data(), flood.size());
    consumed.Consume(flood.size() / 2);
    EXPECT_GT(consumed.Capacity(), 0u);
    consumed.Consume(flood.size());
    EXPECT_EQ(consumed.Capacity(), none) << "consumed to the end";

    ByteQueue lent;
    lent.Append(flood.data(), flood.size());
    {
        const ByteQueue::Loan loan(lent);
        lent.Consume(loan.Bytes().size());
        EXPECT_EQ(loan.Bytes(), flood) << "the lent string went while lent";
    }
    EXPECT_EQ(lent.Capacity(), none) << "taken whole on loan";
}

// Appends during a loan wait aside and do not change the lent string; when
// the loan ends they join behind whatever the handler left.
struct LoanCase {
    const char* name;
    std::size_t consumedDuringLoan;
};

class LoanTest : public testing::TestWithParam<LoanCase> {};

TEST_P(LoanTest, AppendsWaitAsideAndJoinBehindWhatIsLeft)
{
    ByteQueue queue;
    queue.Append("first!", 6);
    const ByteString* lent = nullptr;
    {
        const ByteQueue::Loan loan(queue);
        lent = &loan.Bytes();
        queue.Append("then", 4);
        EXPECT_EQ(loan.Bytes(), "first!");
        EXPECT_EQ(queue.View(), "first!");
        EXPECT_EQ(queue.Size(), 10u);
        queue.Consume(GetParam().consumedDuringLoan);
        EXPECT_EQ(loan.Bytes(), "first!") << "the lent string changed under its reader";
    }
    EXPECT_EQ(queue.View(), ByteString("first!").substr(GetParam().consumedDuringLoan) + "then");
    EXPECT_EQ(queue.Size(), queue.View().size());
    static_cast<void>(lent);
}

INSTANTIATE_TEST_SUITE_P(Loans, LoanTest,
                         testing::Values(LoanCase{"NothingTaken", 0}, LoanCase{"PartTaken", 3},
                                         LoanCase{"AllTaken", 6}),
                         RowName());

// A handler that takes every byte (the usual end) gives the lent room back;
// the bytes that waited aside stay, in room of their own.
TEST(LoanTest, ATakenLoanGivesItsRoomBackAndKeepsWhatWaitedAside)
{
    ByteQueue queue;
    Pattern pattern;
    const ByteString flood = pattern.Next(8 * Chunk);
    queue.Append(flood.data(), flood.size());
    {
        const ByteQueue::Loan loan(queue);
        queue.Append("aside", 5);
        queue.Consume(loan.Bytes().size());
    }
    EXPECT_EQ(queue.View(), "aside");
    EXPECT_EQ(queue.Capacity(), ByteQueue().Capacity());
}

}  // namespace
