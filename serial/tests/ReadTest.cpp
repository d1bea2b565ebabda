// Overlapped reads: pending and completed in the background under the time-outs, at once when
// the bytes queued fill them, cancelled, cut off by CloseHandle, and ended by a device that goes
// away; and the port's input queue, bounded, in front of them.
#include "InputQueue.h"
#include "PortOnDevice.h"
#include "ProcessUsage.h"
#include "WaitUntil.h"
#include "RowName.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr COMMTIMEOUTS LinkTimeouts{5, 0, 0, 0, 0};

class Read : public PortOnDevice {
protected:
    void SetUp() override
    {
        PortOnDevice::SetUp();
        port_ = OpenPort(device_.PortName());
        ASSERT_NE(port_, INVALID_HANDLE_VALUE);
        SetTimeouts(LinkTimeouts);
        overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    void TearDown() override
    {
        PortOnDevice::TearDown();
        CloseHandle(overlapped_.hEvent);
    }

    void SetTimeouts(COMMTIMEOUTS timeouts) { ASSERT_TRUE(SetCommTimeouts(port_, &timeouts)); }

    // The driver reads the device into the queue and gives the pending read its bytes under the
    // port's lock, so once the seam has seen them read, every later call sees the read holding them.
    void StartPendingReadThatGathers(const std::string& bytes, DWORD size = 255)
    {
        StartPendingRead(size);
        device_.Write(bytes);
        AwaitReadFromDevice(bytes.size());
    }

    // Until the port has read `count` bytes in all from its device.
    void AwaitReadFromDevice(std::size_t count)
    {
        ASSERT_TRUE(WaitUntil([&] { return faults_.portBytesRead == count; }));
    }

    // The bytes of ReadFile calls (each waited for) until one fails at once, with its error;
    // gives up after `attempts` reads.
    std::pair<std::string, DWORD> ReadUntilFailure(int attempts = 4)
    {
        std::string got;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (!ReadFile(port_, buffer_, sizeof buffer_, &count_, &overlapped_)) {
                if (GetLastError() != ERROR_IO_PENDING)
                    return {got, GetLastError()};
                AwaitRead();
            }
            got += ReadBytes();
        }
        return {got, ERROR_SUCCESS};
    }

    void StartPendingRead(DWORD size = 255)
    {
        ASSERT_FALSE(ReadFile(port_, buffer_, size, &count_, &overlapped_));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    }

    // Waits for the outstanding read; its count.
    DWORD AwaitRead()
    {
        EXPECT_TRUE(GetOverlappedResultEx(port_, &overlapped_, &count_, 5000, FALSE));
        return count_;
    }

    std::string ReadBytes() const { return std::string(buffer_, count_); }

    // ReadFile after ReadFile, as the link makes them, until `size` bytes have come or one fails.
    std::string ReadAll(std::size_t size)
    {
        std::string got;
        while (got.size() < size) {
            if (!ReadFile(port_, buffer_, sizeof buffer_, &count_, &overlapped_)) {
                EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
                if (GetLastError() != ERROR_IO_PENDING || AwaitRead() == 0)
                    break;
            }
            got += ReadBytes();
        }
        return got;
    }
};

std::string Patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    return bytes;
}

// Sends on a thread of its own, since the pty holds the sender back while the port takes no more.
// If the test stops reading early, the slave is drained so that the sender can end.
class Sender {
public:
    Sender(PtyDevice& device, std::string bytes)
        : device_(device), thread_([this, bytes = std::move(bytes)] {
              this->device_.Write(bytes);
              done_ = true;
          })
    {
    }
    ~Sender()
    {
        while (!done_) {
            pollfd readable{device_.SlaveFd(), POLLIN, 0};
            char chunk[4096];
            if (poll(&readable, 1, 10) > 0)
                (void)read(device_.SlaveFd(), chunk, sizeof chunk);
        }
        thread_.join();
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

private:
    PtyDevice& device_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST_F(Read, KeepsTheTimeOutsSet)
{
    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(port_, &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, 5u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 0u);
}

TEST_F(Read, IsIncompleteWhileNothingHasCome)
{
    StartPendingRead();
    EXPECT_FALSE(GetOverlappedResult(port_, &overlapped_, &count_, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    EXPECT_EQ(WaitForSingleObject(overlapped_.hEvent, 50), WAIT_TIMEOUT);
    EXPECT_FALSE(GetOverlappedResultEx(port_, &overlapped_, &count_, 50, FALSE));
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
}

TEST_F(Read, CompletesWithTheWholeBurstOnceTheLineIsQuiet)
{
    StartPendingRead();
    const auto sentAt = std::chrono::steady_clock::now();
    device_.Write("hello");
    ASSERT_EQ(WaitForSingleObject(overlapped_.hEvent, 5000), WAIT_OBJECT_0);
    const auto completedAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(GetOverlappedResult(port_, &overlapped_, &count_, FALSE));
    EXPECT_EQ(ReadBytes(), "hello");
    // Not before the 5 ms interval after the last byte has passed.
    EXPECT_GE(completedAt - sentAt, 5ms);
}

TEST_F(Read, CompletesWithoutAnEvent)
{
    overlapped_.hEvent = nullptr;
    StartPendingRead();
    device_.Write("abc");
    EXPECT_EQ(AwaitRead(), 3u);
    EXPECT_EQ(ReadBytes(), "abc");
}

TEST_F(Read, CompletesAtOnceWhenTheBytesQueuedFillIt)
{
    const std::string sent(300, 'x');
    device_.Write(sent);
    AwaitReadFromDevice(300);
    ASSERT_TRUE(ReadFile(port_, buffer_, 255, &count_, &overlapped_));
    EXPECT_EQ(count_, 255u);
    EXPECT_EQ(WaitForSingleObject(overlapped_.hEvent, 0), WAIT_OBJECT_0);
    StartPendingRead();
    EXPECT_EQ(AwaitRead(), 45u);
}

struct SizeCase {
    const char* name;
    std::size_t size;
};

class InOrder : public Read, public testing::WithParamInterface<SizeCase> {};

TEST_P(InOrder, TakesTheBytesInTheOrderTheyCame)
{
    const std::string sent = Patterned(GetParam().size);
    Sender sender(device_, sent);
    EXPECT_TRUE(ReadAll(sent.size()) == sent);
}

// The larger flood is more than the port's queue and the pty's buffer together hold.
INSTANTIATE_TEST_SUITE_P(Sizes, InOrder,
                         testing::Values(SizeCase{"Bytes1000", 1000},
                                         SizeCase{"TwiceTheQueue", 2 * serial::InputQueueCapacity + 777}),
                         RowName());

// With no read waiting, the driver fills the queue and then stops reading the device, without
// spinning: the tty's buffer fills and holds the sender back, and no byte is dropped.
TEST_F(Read, FillsItsQueueThenHoldsBackTheSender)
{
    const std::string sent = Patterned(serial::InputQueueCapacity + 256 * 1024);
    Sender sender(device_, sent);
    AwaitReadFromDevice(serial::InputQueueCapacity);

    // A functional check against a driver that spins on a device it does not read, not a speed figure.
    const double cpuBefore = ProcessCpuSeconds();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.1);
    EXPECT_EQ(faults_.portBytesRead, serial::InputQueueCapacity);
    EXPECT_GT(device_.WaitingAtSlave(), 0);

    EXPECT_TRUE(ReadAll(sent.size()) == sent);
}

// A full queue takes input again only once reads have drained it to a quarter, so that a reader
// draining a flood is not refilled a read at a time and can come to its end.
TEST_F(Read, AFullQueueTakesInputAgainOnlyOnceDrainedToAQuarter)
{
    const std::string sent = Patterned(2 * serial::InputQueueCapacity);
    Sender sender(device_, sent);
    AwaitReadFromDevice(serial::InputQueueCapacity);

    std::string got = ReadAll(serial::InputQueueCapacity / 2);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(faults_.portBytesRead, serial::InputQueueCapacity);

    got += ReadAll(serial::InputQueueCapacity * 3 / 4 - got.size());
    EXPECT_TRUE(WaitUntil([&] { return faults_.portBytesRead > serial::InputQueueCapacity; }));
    got += ReadAll(sent.size() - got.size());
    EXPECT_TRUE(got == sent);
}

// Closing the handle discards the queue, as Windows purges it; what the device still holds is
// read by the next handle, in order.
TEST_F(Read, DiscardsItsQueueOnCloseAndTheNextHandleReadsOnFromTheDevice)
{
    const std::string sent = Patterned(serial::InputQueueCapacity + 100'000);
    Sender sender(device_, sent);
    AwaitReadFromDevice(serial::InputQueueCapacity);

    ASSERT_TRUE(CloseHandle(port_));
    port_ = OpenPort(device_.PortName());
    ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    SetTimeouts(LinkTimeouts);
    EXPECT_TRUE(ReadAll(100'000) == sent.substr(serial::InputQueueCapacity));
}

TEST_F(Read, ReturnsAtOnceWithWhatIsThereUnderMaxdwordInterval)
{
    SetTimeouts({MAXDWORD, 0, 0, 0, 0});
    ASSERT_TRUE(ReadFile(port_, buffer_, 255, &count_, &overlapped_));
    EXPECT_EQ(count_, 0u);
    device_.Write("abc");
    AwaitReadFromDevice(3);
    ASSERT_TRUE(ReadFile(port_, buffer_, 255, &count_, &overlapped_));
    EXPECT_EQ(ReadBytes(), "abc");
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
    SetTimeouts(GetParam().timeouts);
    const auto startedAt = std::chrono::steady_clock::now();
    StartPendingRead(GetParam().size);
    device_.Write(GetParam().sent);
    EXPECT_EQ(AwaitRead(), std::strlen(GetParam().sent));
    EXPECT_EQ(ReadBytes(), GetParam().sent);
    EXPECT_GE(std::chrono::steady_clock::now() - startedAt, GetParam().atLeast);
}

INSTANTIATE_TEST_SUITE_P(Totals, TotalTimeout,
                         testing::Values(TotalTimeoutCase{"ConstantNothingCame", {0, 0, 100, 0, 0}, 10, "", 100ms},
                                         TotalTimeoutCase{"ConstantSomeCame", {0, 0, 100, 0, 0}, 10, "ab", 100ms},
                                         TotalTimeoutCase{"Multiplier", {0, 10, 0, 0, 0}, 10, "ab", 100ms},
                                         TotalTimeoutCase{"Both", {0, 5, 50, 0, 0}, 10, "", 100ms}),
                         RowName());

// As on Windows, a cancelled read may report the bytes it had gathered, but they never reach the
// caller's buffer: code that appends them would append whatever the buffer held before.
TEST_F(Read, IsCancelledWithoutTouchingTheCallersBuffer)
{
    SetTimeouts({0, 0, 0, 0, 0});
    std::memset(buffer_, 0xA5, sizeof buffer_);
    StartPendingReadThatGathers("abc", 10);
    ASSERT_TRUE(CancelIoEx(port_, &overlapped_));
    EXPECT_FALSE(GetOverlappedResult(port_, &overlapped_, &count_, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_EQ(count_, 3u);
    EXPECT_EQ(std::string(buffer_, 10), std::string(10, '\xA5'));
    EXPECT_FALSE(CancelIoEx(port_, &overlapped_));
    EXPECT_EQ(GetLastError(), ERROR_NOT_FOUND);
}

TEST_F(Read, WritesNothingIntoTheCallersRecordsAfterCloseHandle)
{
    std::memset(buffer_, 0xA5, sizeof buffer_);
    StartPendingRead();
    ASSERT_TRUE(CloseHandle(port_));
    port_ = INVALID_HANDLE_VALUE;
    const OVERLAPPED closedWith = overlapped_;
    EXPECT_EQ(closedWith.Internal, ERROR_OPERATION_ABORTED);
    device_.Write("late bytes");
    std::this_thread::sleep_for(100ms);
    char pattern[sizeof buffer_];
    std::memset(pattern, 0xA5, sizeof pattern);
    EXPECT_EQ(std::memcmp(buffer_, pattern, sizeof buffer_), 0);
    EXPECT_EQ(overlapped_.Internal, closedWith.Internal);
    EXPECT_EQ(overlapped_.InternalHigh, closedWith.InternalHigh);
}

struct GoneCase {
    const char* name;
    COMMTIMEOUTS timeouts;
    const char* gathered;
};

class DeviceGone : public Read, public testing::WithParamInterface<GoneCase> {};

TEST_P(DeviceGone, CompletesTheReadThenFailsEveryLaterCallWithoutSpinning)
{
    SetTimeouts(GetParam().timeouts);
    StartPendingReadThatGathers(GetParam().gathered);
    device_.Vanish();
    EXPECT_EQ(AwaitRead(), std::strlen(GetParam().gathered));
    EXPECT_EQ(ReadBytes(), GetParam().gathered);

    EXPECT_FALSE(ReadFile(port_, buffer_, 255, &count_, &overlapped_));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(WriteFile(port_, "x", 1, nullptr, &overlapped_));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);

    // A functional check against a driver that spins on the hung-up device, not a speed figure.
    const double cpuBefore = ProcessCpuSeconds();
    std::this_thread::sleep_for(500ms);
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Reads, DeviceGone,
                         testing::Values(GoneCase{"NothingGathered", LinkTimeouts, ""},
                                         GoneCase{"BytesGathered", {0, 0, 0, 0, 0}, "abc"}),
                         RowName());

// Once the driver has found the device failing, every read fails at once, and the device is not
// read again.
TEST_F(Read, FailsEveryReadOnceTheDeviceHasFailed)
{
    faults_.readFails = true;
    device_.Write("abc");
    ASSERT_TRUE(WaitUntil([&] { return faults_.portReadsWithNothing > 0; }));
    faults_.readFails = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(ReadFile(port_, buffer_, sizeof buffer_, &count_, &overlapped_));
        EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    }
    EXPECT_EQ(faults_.portBytesRead, 0u);
}

}
