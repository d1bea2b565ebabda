// What the link holds once a flood is delivered: the accumulator's own room, and nothing that was made for the flood.
#include <algorithm>
#include <cstddef>
#include <utility>

#include <gtest/gtest.h>

#include "Com.h"
#include "RowName.h"
#include "ScarceMemory.h"

namespace {

constexpr std::size_t Megabyte = std::size_t{1} << 20;
constexpr std::size_t ReadBytes = 255;
// A tick takes this many completed reads off the line at most while a flood pours in.
constexpr std::size_t ReadsATick = 100;

// Feeds the link what ticks take off the line in a flood: reads of 255 bytes, each tick's batch followed by what
// ends such a tick.
void Flood(TCom& com, std::size_t bytes)
{
    const ByteString read(ReadBytes, '\x01');
    for (std::size_t fed = 0; fed < bytes;) {
        for (std::size_t i = 0; i < ReadsATick && fed < bytes; ++i) {
            const std::size_t count = std::min(ReadBytes, bytes - fed);
            com.AppendReceived(read.data(), count);
            fed += count;
        }
        com.ReadsTaken();
    }
}

// Sees each delivered text's size and nothing more; with `readsMeanwhile`, the
// ticks that run while it shows a box (a modal loop) take that many bytes off
// the line before it returns.
class FloodReceiver {
public:
    FloodReceiver(TCom& com, std::size_t readsMeanwhile) : com_(com), meanwhile_(readsMeanwhile) {}

    void Receive(const ByteString& text)
    {
        delivered += text.size();
        if (meanwhile_ > 0)
            Flood(com_, std::exchange(meanwhile_, 0));
    }

    std::size_t delivered = 0;

private:
    TCom& com_;
    std::size_t meanwhile_;
};

struct FloodCase {
    const char* name;
    std::size_t before;
    std::size_t meanwhile;
};

class MemoryGivenBackTest : public testing::TestWithParam<FloodCase> {};

TEST_P(MemoryGivenBackTest, AFloodDeliveredLeavesOnlyTheAccumulatorsRoom)
{
    const FloodCase& c = GetParam();
    const std::size_t held = AllocatedBytes();
    TCom com;
    com.LineMode = false;
    FloodReceiver receiver(com, c.meanwhile);
    com.OnReceive = TReceiveEvent(&receiver, &FloodReceiver::Receive);
    Flood(com, c.before);
    com.DeliverReceived();
    com.DeliverReceived();

    EXPECT_EQ(receiver.delivered, c.before + c.meanwhile);
    EXPECT_TRUE(com.Received.Empty());
    EXPECT_LE(AllocatedBytes() - held, com.Received.Capacity() + Megabyte)
        << "the accumulator's room is " << com.Received.Capacity() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Floods, MemoryGivenBackTest,
                         testing::Values(FloodCase{"InOneDelivery", 40 * Megabyte, 0},
                                         FloodCase{"GoingOnWhileItsDeliveryShowsABox", 8 * Megabyte, 40 * Megabyte}),
                         RowName());

}  // namespace
