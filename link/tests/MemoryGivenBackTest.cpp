// What the link holds once a flood is delivered: nothing of what the flood needed.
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

// Feeds the link what ticks take off the line in a flood: reads of 255 bytes.
void Flood(TCom& com, std::size_t bytes)
{
    const ByteString read(ReadBytes, '\x01');
    for (std::size_t fed = 0; fed < bytes; fed += ReadBytes)
        com.AppendReceived(read.data(), std::min(ReadBytes, bytes - fed));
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

TEST_P(MemoryGivenBackTest, AFloodDeliveredLeavesNothingHeld)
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
    EXPECT_EQ(com.Received.Capacity(), ByteQueue().Capacity());
    EXPECT_LE(AllocatedBytes() - held, Megabyte);
}

INSTANTIATE_TEST_SUITE_P(Floods, MemoryGivenBackTest,
                         testing::Values(FloodCase{"InOneDelivery", 40 * Megabyte, 0},
                                         FloodCase{"GoingOnWhileItsDeliveryShowsABox", 8 * Megabyte, 40 * Megabyte}),
                         RowName());

}  // namespace
