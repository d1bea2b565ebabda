// Overlapped writes: at once when the device takes everything, in the background when it does
// not, in order, and bounded by a wait and a cancel when it takes nothing.
#include "OpenPort.h"
#include "PtyDevice.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

class Write : public testing::Test {
protected:
    void SetUp() override
    {
        port = OpenPort(device.PortName());
        ASSERT_NE(port, INVALID_HANDLE_VALUE);
    }
    void TearDown() override { CloseHandle(port); }

    PtyDevice device;
    HANDLE port = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    DWORD written = 0;
};

// More than a pty holds, in a pattern that shows any byte lost, doubled or moved.
std::string MoreThanThePtyHolds()
{
    std::string bytes(200 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

TEST_F(Write, CompletesAtOnceWhenTheDeviceTakesItAll)
{
    ASSERT_TRUE(WriteFile(port, "AT\r", 3, &written, &overlapped));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(GetOverlappedResult(port, &overlapped, &written, FALSE));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(device.Read(3), "AT\r");
}

TEST_F(Write, CompletesInTheBackgroundInOrderWhileTheDeviceReadsSlowly)
{
    const std::string large = MoreThanThePtyHolds();
    ASSERT_FALSE(WriteFile(port, large.data(), static_cast<DWORD>(large.size()), &written, &overlapped));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    OVERLAPPED second{};
    ASSERT_FALSE(WriteFile(port, "tail", 4, &written, &second));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResult(port, &overlapped, &written, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);

    const std::size_t total = large.size() + 4;
    std::string got;
    while (got.size() < total) {
        const std::string chunk = device.Read(std::min<std::size_t>(4096, total - got.size()), 5000ms);
        ASSERT_FALSE(chunk.empty());
        got += chunk;
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(GetOverlappedResult(port, &overlapped, &written, TRUE));
    EXPECT_EQ(written, large.size());
    ASSERT_TRUE(GetOverlappedResult(port, &second, &written, TRUE));
    EXPECT_EQ(written, 4u);
    EXPECT_TRUE(got == large + "tail");
}

TEST_F(Write, ThatNeverProgressesIsBoundedByAWaitAndACancel)
{
    const std::string large = MoreThanThePtyHolds();
    ASSERT_FALSE(WriteFile(port, large.data(), static_cast<DWORD>(large.size()), &written, &overlapped));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResultEx(port, &overlapped, &written, 100, FALSE));
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
    ASSERT_TRUE(CancelIoEx(port, &overlapped));
    EXPECT_FALSE(GetOverlappedResult(port, &overlapped, &written, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    ASSERT_GT(written, 0u);
    ASSERT_LT(written, large.size());
    const std::string got = device.Read(large.size(), 500ms);
    EXPECT_EQ(got.size(), written);
    EXPECT_TRUE(got == large.substr(0, written));
}

TEST_F(Write, FailsAtOnceWhenTheDeviceHasGone)
{
    device.Vanish();
    EXPECT_FALSE(WriteFile(port, "AT\r", 3, &written, &overlapped));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(WriteFile(port, "AT\r", 3, &written, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
}

}
