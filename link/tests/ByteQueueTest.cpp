// The accumulator's storage: growing into the room made ready for it, whatever has been consumed from its front,
// and the appends that wait aside while its bytes are lent to a handler.
#include <cstddef>
#include <string_view>
#include <tuple>

#include <gtest/gtest.h>

#include "ByteQueue.h"
#include "RowName.h"

namespace {

// A queue of this size or more makes room ready to grow into.
constexpr std::size_t LargeQueue = std::size_t{16} << 20;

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

// Appends in chunks until the queue, of at least `capacity`, is more than half full: from there it makes its
// growth room ready, as fast as it fills.
void FillPastHalf(ByteQueue& queue, Pattern& pattern, ByteString& held, std::size_t capacity)
{
    while (queue.Capacity() < capacity || queue.Size() <= queue.Capacity() / 2) {
        const ByteString bytes = pattern.Next(Chunk);
        queue.Append(bytes.data(), bytes.size());
        held += bytes;
    }
}

// How full the queue is when it prepares (in quarters of its capacity), and
// how often: from half full its room is due GrowthPace times as fast as it
// fills, so a queue three quarters full has half its room ready.
struct Readiness {
    const char* name;
    int quarters;
    int prepares;
};

struct Front {
    const char* name;
    bool consumed;
};

class GrowthTest : public testing::TestWithParam<std::tuple<Readiness, Front>> {};

TEST_P(GrowthTest, KeepsEveryByteInOrderAndMovesIntoTheRoomMadeReady)
{
    const auto& [readiness, front] = GetParam();
    ByteQueue queue;
    Pattern pattern;
    ByteString held;
    FillPastHalf(queue, pattern, held, LargeQueue);
    const std::size_t capacity = queue.Capacity();
    const ByteString fill = pattern.Next(capacity * readiness.quarters / 4 - queue.Size());
    queue.Append(fill.data(), fill.size());
    held += fill;
    ASSERT_EQ(queue.Capacity(), capacity);
    for (int i = 0; i < readiness.prepares; ++i)
        queue.PrepareGrowth();
    const ReadyRoom& room = queue.GrowthRoom();
    const std::size_t roomSize = room.Capacity();
    if (!PagesCanBeMadeReady || readiness.prepares == 0) {
        EXPECT_EQ(roomSize, 0u) << "room reserved ahead where none was to be";
    } else {
        EXPECT_EQ(roomSize, 2 * capacity);
        EXPECT_EQ(room.Ready(), roomSize * (readiness.quarters - 2) / 2);
    }
    if (front.consumed) {
        queue.Consume(held.size() / 3);
        held.erase(0, held.size() / 3);
    }

    while (queue.Capacity() == capacity) {
        const ByteString bytes = pattern.Next(Chunk);
        queue.Append(bytes.data(), bytes.size());
        held += bytes;
    }
    EXPECT_TRUE(queue.View() == held) << "bytes lost, repeated or moved while growing";
    EXPECT_EQ(queue.Size(), held.size());
    if (roomSize > 0) {
        EXPECT_EQ(queue.Capacity(), roomSize) << "the queue did not move into the room made ready";
        EXPECT_EQ(room.Capacity(), 0u) << "the room was not handed over";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, GrowthTest,
                         testing::Combine(testing::Values(Readiness{"NotReady", 4, 0}, Readiness{"PartlyReady", 3, 64},
                                                          Readiness{"FullyReady", 4, 64}),
                                          testing::Values(Front{"FrontKept", false}, Front{"FrontConsumed", true})),
                         RowName());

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

// A handler that takes every byte (the usual end) leaves the queue its room,
// touched already, for the next burst; the bytes that waited aside move in.
TEST(LoanTest, ATakenLoanLeavesItsRoomToWhatWaitedAside)
{
    ByteQueue queue;
    Pattern pattern;
    ByteString held;
    FillPastHalf(queue, pattern, held, Chunk);
    const std::size_t capacity = queue.Capacity();
    {
        const ByteQueue::Loan loan(queue);
        queue.Append("aside", 5);
        queue.Consume(loan.Bytes().size());
    }
    EXPECT_EQ(queue.View(), "aside");
    EXPECT_EQ(queue.Capacity(), capacity);
}

// From half full, the room is made ready as fast as the queue fills, so that
// it is ready when the queue is full and no more of it is touched before.
TEST(GrowthPaceTest, TheRoomIsReadyAsFastAsTheQueueFills)
{
    if (!PagesCanBeMadeReady)
        GTEST_SKIP() << "this platform makes no room ready";
    ByteQueue queue;
    Pattern pattern;
    ByteString held;
    FillPastHalf(queue, pattern, held, LargeQueue);
    const std::size_t capacity = queue.Capacity();
    std::size_t lastReady = 0;
    while (queue.Size() + Chunk <= capacity) {
        const ByteString bytes = pattern.Next(Chunk);
        queue.Append(bytes.data(), bytes.size());
        for (int i = 0; i < 64; ++i)
            queue.PrepareGrowth();
        const std::size_t ready = queue.GrowthRoom().Ready();
        EXPECT_EQ(ready, std::min(2 * capacity, flood_memory::GrowthPace * (queue.Size() - capacity / 2)));
        EXPECT_GE(ready, lastReady);
        lastReady = ready;
    }
}

}  // namespace
