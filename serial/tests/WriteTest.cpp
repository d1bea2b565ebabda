// Overlapped writes: at once when the device takes everything, in the background when it does
// not, in order, and bounded by a wait and a cancel when it takes nothing.
#include "OpenPort.h"
#include "PtyDevice.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs overlapped writes against a port whose far end is a pseudo-terminal that the test itself
// reads. Each test opens a port of its own, then lets the device take the bytes at once, drains it
// slowly, leaves it unread until a cancel, or makes it go away. The calls of a test share
// written_, so it holds what the latest call reported and has to be checked before the next one.
class Write : public testing::Test {
protected:
    void SetUp() override
    {
        port_ = OpenPort(device_.PortName());
        ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    }
    // Runs before the members are destroyed, so the port is closed while its device still exists.
    void TearDown() override { CloseHandle(port_); }

    PtyDevice device_;
    HANDLE port_ = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped_{};
    DWORD written_ = 0;
};

// More than a pty holds, in a pattern that shows any byte lost, doubled or moved.
std::string MoreThanThePtyHolds()
{
    std::string bytes(200 * 1024, '\0');
    // 251 does not divide the usual block sizes: a lost block of 4096 bytes would shift the
    // pattern by 80 and show in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

TEST_F(Write, CompletesAtOnceWhenTheDeviceTakesItAll)
{
    ASSERT_TRUE(WriteFile(port_, "AT\r", 3, &written_, &overlapped_));
    EXPECT_EQ(written_, 3u);
    ASSERT_TRUE(GetOverlappedResult(port_, &overlapped_, &written_, FALSE));
    EXPECT_EQ(written_, 3u);
    EXPECT_EQ(device_.Read(3), "AT\r");
}

TEST_F(Write, CompletesInTheBackgroundInOrderWhileTheDeviceReadsSlowly)
{
    const std::string large = MoreThanThePtyHolds();
    ASSERT_FALSE(WriteFile(port_, large.data(), static_cast<DWORD>(large.size()), &written_, &overlapped_));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    // A second OVERLAPPED, because the first still belongs to the write in progress. Even 4 bytes
    // must pend here, as they may not overtake the 204,800 before them.
    OVERLAPPED second{};
    ASSERT_FALSE(WriteFile(port_, "tail", 4, &written_, &second));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResult(port_, &overlapped_, &written_, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);

    const std::size_t total = large.size() + 4;
    std::string got;
    while (got.size() < total) {
        // Capped at what is left: after 50 full chunks of 4096, the last request is for the 4
        // bytes of the tail.
        const std::string chunk = device_.Read(std::min<std::size_t>(4096, total - got.size()), 5000ms);
        // Without this, a write that stalls would keep the loop going for ever.
        ASSERT_FALSE(chunk.empty());
        got += chunk;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(GetOverlappedResult(port_, &overlapped_, &written_, TRUE));
    EXPECT_EQ(written_, large.size());
    ASSERT_TRUE(GetOverlappedResult(port_, &second, &written_, TRUE));
    EXPECT_EQ(written_, 4u);
    EXPECT_TRUE(got == large + "tail");
}

TEST_F(Write, ThatNeverProgressesIsBoundedByAWaitAndACancel)
{
    const std::string large = MoreThanThePtyHolds();
    ASSERT_FALSE(WriteFile(port_, large.data(), static_cast<DWORD>(large.size()), &written_, &overlapped_));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    // The time-out ends only the wait; the write stays outstanding, so the cancel below still
    // finds it.
    EXPECT_FALSE(GetOverlappedResultEx(port_, &overlapped_, &written_, 100, FALSE));
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
    ASSERT_TRUE(CancelIoEx(port_, &overlapped_));
    // Waits for the cancelled write to end, since its final count is needed below even though the
    // call fails.
    EXPECT_FALSE(GetOverlappedResult(port_, &overlapped_, &written_, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    ASSERT_GT(written_, 0u);
    ASSERT_LT(written_, large.size());
    // Asks for more than the count reported, so that bytes sent but not counted would show up too;
    // the limit ends the read.
    const std::string got = device_.Read(large.size(), 500ms);
    EXPECT_EQ(got.size(), written_);
    EXPECT_TRUE(got == large.substr(0, written_));
}

TEST_F(Write, FailsAtOnceWhenTheDeviceHasGone)
{
    device_.Vanish();
    EXPECT_FALSE(WriteFile(port_, "AT\r", 3, &written_, &overlapped_));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(written_, 0u);
    // The first failure may carry any immediate error; from the second call on the exact code is
    // expected.
    EXPECT_FALSE(WriteFile(port_, "AT\r", 3, &written_, &overlapped_));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
}

}
