// Overlapped reads: pending and completed in the background under the time-outs, at once when
// the bytes are there, cancelled, cut off by CloseHandle, and ended by a device that goes away.
#include "PtyDevice.h"

#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr COMMTIMEOUTS linkTimeouts{5, 0, 0, 0, 0};

class Read : public testing::Test {
protected:
    void SetUp() override
    {
        port = openPort(device.portName());
        ASSERT_NE(port, INVALID_HANDLE_VALUE);
        setTimeouts(linkTimeouts);
        overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override
    {
        if (port != INVALID_HANDLE_VALUE)
            CloseHandle(port);
        CloseHandle(overlapped.hEvent);
    }

    void setTimeouts(COMMTIMEOUTS timeouts) { ASSERT_TRUE(SetCommTimeouts(port, &timeouts)); }

    // The bytes wait in the line's queue first, so that the read, pending because they do not fill
    // it, is seen to take them.
    void startPendingReadThatGathers(const std::string& bytes, DWORD size = 255)
    {
        device.send(bytes);
        ASSERT_TRUE(waitUntil([&] { return device.waitingAtSlave() == static_cast<int>(bytes.size()); }));
        startPendingRead(size);
        ASSERT_TRUE(waitUntil([&] { return device.waitingAtSlave() == 0; }));
    }

    void startPendingRead(DWORD size = 255)
    {
        ASSERT_FALSE(ReadFile(port, buffer, size, &bytesRead, &overlapped));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    }

    // Waits for the outstanding read; its count.
    DWORD awaitRead()
    {
        EXPECT_TRUE(GetOverlappedResultEx(port, &overlapped, &bytesRead, 5000, FALSE));
        return bytesRead;
    }

    std::string readBytes() const { return std::string(buffer, bytesRead); }

    PtyDevice device;
    HANDLE port = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    char buffer[255];
    DWORD bytesRead = 0;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

TEST_F(Read, KeepsTheTimeOutsSet)
{
    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(port, &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, 5u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 0u);
}

TEST_F(Read, IsIncompleteWhileNothingHasCome)
{
    startPendingRead();
    EXPECT_FALSE(GetOverlappedResult(port, &overlapped, &bytesRead, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 50), WAIT_TIMEOUT);
    EXPECT_FALSE(GetOverlappedResultEx(port, &overlapped, &bytesRead, 50, FALSE));
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
}

TEST_F(Read, CompletesWithTheWholeBurstOnceTheLineIsQuiet)
{
    startPendingRead();
    const auto sentAt = std::chrono::steady_clock::now();
    device.send("hello");
    ASSERT_EQ(WaitForSingleObject(overlapped.hEvent, 5000), WAIT_OBJECT_0);
    const auto completedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(GetOverlappedResult(port, &overlapped, &bytesRead, FALSE));
    EXPECT_EQ(readBytes(), "hello");
    // Not before the 5 ms interval after the last byte has passed.
    EXPECT_GE(completedAt - sentAt, 5ms);
}

TEST_F(Read, CompletesWithoutAnEvent)
{
    overlapped.hEvent = nullptr;
    startPendingRead();
    device.send("abc");
    EXPECT_EQ(awaitRead(), 3u);
    EXPECT_EQ(readBytes(), "abc");
}

TEST_F(Read, CompletesAtOnceWhenTheBytesWaitingFillIt)
{
    const std::string sent(300, 'x');
    device.send(sent);
    ASSERT_TRUE(waitUntil([&] { return device.waitingAtSlave() == 300; }));
    ASSERT_TRUE(ReadFile(port, buffer, 255, &bytesRead, &overlapped));
    EXPECT_EQ(bytesRead, 255u);
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_OBJECT_0);
    startPendingRead();
    EXPECT_EQ(awaitRead(), 45u);
}

TEST_F(Read, TakesTheBytesInTheOrderTheyCame)
{
    std::string sent;
    for (int i = 0; i < 1000; ++i)
        sent.push_back(static_cast<char>(i * 7));
    device.send(sent);
    std::string got;
    while (got.size() < sent.size()) {
        if (!ReadFile(port, buffer, 255, &bytesRead, &overlapped)) {
            ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
            ASSERT_GT(awaitRead(), 0u);
        }
        got += readBytes();
    }
    EXPECT_EQ(got, sent);
}

TEST_F(Read, ReturnsAtOnceWithWhatIsThereUnderMaxdwordInterval)
{
    setTimeouts({MAXDWORD, 0, 0, 0, 0});
    ASSERT_TRUE(ReadFile(port, buffer, 255, &bytesRead, &overlapped));
    EXPECT_EQ(bytesRead, 0u);
    device.send("abc");
    ASSERT_TRUE(waitUntil([&] { return device.waitingAtSlave() == 3; }));
    ASSERT_TRUE(ReadFile(port, buffer, 255, &bytesRead, &overlapped));
    EXPECT_EQ(readBytes(), "abc");
}

struct TotalTimeoutCase {
    const char* name;
    COMMTIMEOUTS timeouts;
    DWORD size;
    const char* sent;
    std::chrono::milliseconds atLeast;
};

class TotalTimeout : public Read, public testing::WithParamInterface<TotalTimeoutCase> {};

TEST_P(TotalTimeout, EndsTheReadWithWhatItHas)
{
    setTimeouts(GetParam().timeouts);
    const auto startedAt = std::chrono::steady_clock::now();
    startPendingRead(GetParam().size);
    device.send(GetParam().sent);
    EXPECT_EQ(awaitRead(), std::strlen(GetParam().sent));
    EXPECT_EQ(readBytes(), GetParam().sent);
    EXPECT_GE(std::chrono::steady_clock::now() - startedAt, GetParam().atLeast);
}

INSTANTIATE_TEST_SUITE_P(Totals, TotalTimeout,
                         testing::Values(TotalTimeoutCase{"ConstantNothingCame", {0, 0, 100, 0, 0}, 10, "", 100ms},
                                         TotalTimeoutCase{"ConstantSomeCame", {0, 0, 100, 0, 0}, 10, "ab", 100ms},
                                         TotalTimeoutCase{"Multiplier", {0, 10, 0, 0, 0}, 10, "ab", 100ms},
                                         TotalTimeoutCase{"Both", {0, 5, 50, 0, 0}, 10, "", 100ms}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Read, IsCancelledWithTheBytesItHadGathered)
{
    setTimeouts({0, 0, 0, 0, 0});
    startPendingReadThatGathers("abc", 10);
    ASSERT_TRUE(CancelIoEx(port, &overlapped));
    EXPECT_FALSE(GetOverlappedResult(port, &overlapped, &bytesRead, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_EQ(readBytes(), "abc");
    EXPECT_FALSE(CancelIoEx(port, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
}

TEST_F(Read, WritesNothingIntoTheCallersRecordsAfterCloseHandle)
{
    std::memset(buffer, 0xA5, sizeof buffer);
    startPendingRead();
    ASSERT_TRUE(CloseHandle(port));
    port = INVALID_HANDLE_VALUE;
    const OVERLAPPED closedWith = overlapped;
    EXPECT_EQ(closedWith.Internal, ERROR_OPERATION_ABORTED);
    device.send("late bytes");
    std::this_thread::sleep_for(100ms);
    char pattern[sizeof buffer];
    std::memset(pattern, 0xA5, sizeof pattern);
    EXPECT_EQ(std::memcmp(buffer, pattern, sizeof buffer), 0);
    EXPECT_EQ(overlapped.Internal, closedWith.Internal);
    EXPECT_EQ(overlapped.InternalHigh, closedWith.InternalHigh);
}

struct GoneCase {
    const char* name;
    COMMTIMEOUTS timeouts;
    const char* gathered;
};

class DeviceGone : public Read, public testing::WithParamInterface<GoneCase> {};

TEST_P(DeviceGone, CompletesTheReadThenFailsEveryLaterCallWithoutSpinning)
{
    setTimeouts(GetParam().timeouts);
    startPendingReadThatGathers(GetParam().gathered);
    device.closeMaster();
    EXPECT_EQ(awaitRead(), std::strlen(GetParam().gathered));
    EXPECT_EQ(readBytes(), GetParam().gathered);

    EXPECT_FALSE(ReadFile(port, buffer, 255, &bytesRead, &overlapped));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(WriteFile(port, "x", 1, nullptr, &overlapped));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);

    // A functional check against a driver that spins on the hung-up device, not a speed figure.
    const double cpuBefore = processCpuSeconds();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(processCpuSeconds() - cpuBefore, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Reads, DeviceGone,
                         testing::Values(GoneCase{"NothingGathered", linkTimeouts, ""},
                                         GoneCase{"BytesGathered", {0, 0, 0, 0, 0}, "abc"}),
                         [](const auto& info) { return std::string(info.param.name); });

}
