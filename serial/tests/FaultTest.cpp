// Faults injected through the system-call seam: interrupted calls, short and refused writes,
// empty reads, failing opens, and a device that fails with EIO.
#include "PtyDevice.h"
#include "SystemCalls.h"

#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

enum Call { Open, Close, Read, Write, Poll, Ioctl, Flock, Stat, Tcgetattr, Tcsetattr, Eventfd, CallCount };

// What the injected faults are, shared with the layer's driver threads.
struct Faults {
    std::atomic<int> portFd{-1};
    std::atomic<bool> interrupting{false};
    std::atomic<bool> passNext[CallCount]{};
    std::atomic<int> interruptions[CallCount]{};
    std::atomic<int> openErrno{0};
    std::atomic<bool> shortWrites{false};
    std::atomic<bool> zeroByteReads{false};
    std::atomic<bool> readFails{false};
    std::atomic<bool> writeFails{false};
    std::atomic<bool> writeStalls{false};
    std::atomic<bool> alternate{false};
};

Faults* faults = nullptr;

const serial::SystemCalls& real() { return serial::realSystemCalls(); }

// Every other call of a kind fails with EINTR, the first one included, and is counted.
bool interrupt(Call call)
{
    if (!faults->interrupting || faults->passNext[call].exchange(false))
        return false;
    faults->passNext[call] = true;
    ++faults->interruptions[call];
    errno = EINTR;
    return true;
}

bool isPort(int fd) { return fd == faults->portFd; }

// True on every other call: the fault and the real call take turns.
bool thisTime() { return !faults->alternate.exchange(!faults->alternate); }

int failWith(int error)
{
    errno = error;
    return -1;
}

const serial::SystemCalls faulty{
    [](const char* path, int flags) {
        if (interrupt(Open))
            return -1;
        if (const int error = faults->openErrno)
            return failWith(error);
        const int fd = real().open(path, flags);
        faults->portFd = fd;
        return fd;
    },
    // As Linux does: the descriptor is gone even when close reports EINTR.
    [](int fd) {
        int expected = fd;
        faults->portFd.compare_exchange_strong(expected, -1);
        const int result = real().close(fd);
        return interrupt(Close) ? -1 : result;
    },
    [](int fd, void* buffer, std::size_t count) -> ssize_t {
        if (interrupt(Read))
            return -1;
        if (isPort(fd) && faults->readFails)
            return failWith(EIO);
        if (isPort(fd) && faults->zeroByteReads && thisTime())
            return 0;
        return real().read(fd, buffer, count);
    },
    [](int fd, const void* buffer, std::size_t count) -> ssize_t {
        if (interrupt(Write))
            return -1;
        if (isPort(fd) && faults->writeFails)
            return failWith(EIO);
        if (isPort(fd) && faults->writeStalls)
            return failWith(EAGAIN);
        if (isPort(fd) && faults->shortWrites)
            return thisTime() ? failWith(EAGAIN) : real().write(fd, buffer, std::min<std::size_t>(count, 3));
        return real().write(fd, buffer, count);
    },
    [](pollfd* fds, nfds_t count, int timeoutMs) {
        if (interrupt(Poll))
            return -1;
        // A device that never takes a byte never shows as writable either.
        for (nfds_t i = 0; i < count; ++i)
            if (isPort(fds[i].fd) && faults->writeStalls)
                fds[i].events &= ~POLLOUT;
        return real().poll(fds, count, timeoutMs);
    },
    [](int fd, unsigned long request, void* argument) {
        return interrupt(Ioctl) ? -1 : real().ioctl(fd, request, argument);
    },
    [](int fd, int operation) { return interrupt(Flock) ? -1 : real().flock(fd, operation); },
    [](const char* path, struct stat* status) { return interrupt(Stat) ? -1 : real().stat(path, status); },
    [](int fd, termios* settings) { return interrupt(Tcgetattr) ? -1 : real().tcgetattr(fd, settings); },
    [](int fd, int when, const termios* settings) {
        return interrupt(Tcsetattr) ? -1 : real().tcsetattr(fd, when, settings);
    },
    [](unsigned initialValue, int flags) { return interrupt(Eventfd) ? -1 : real().eventfd(initialValue, flags); },
};

class Faulty : public testing::Test {
protected:
    void SetUp() override
    {
        faults = &injected;
        serial::useSystemCalls(faulty);
    }
    void TearDown() override
    {
        if (port != INVALID_HANDLE_VALUE)
            CloseHandle(port);
        serial::useSystemCalls(serial::realSystemCalls());
    }

    void openThePort()
    {
        port = openPort(device.portName());
        ASSERT_NE(port, INVALID_HANDLE_VALUE);
        COMMTIMEOUTS timeouts{5, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    }

    void startPendingRead()
    {
        ASSERT_FALSE(ReadFile(port, buffer, sizeof buffer, &count, &overlapped));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    }

    // Bytes both ways, more than the line holds at once: every byte must arrive, in order.
    void exchangeBytes()
    {
        std::string toDevice(64 * 1024, '\0');
        for (std::size_t i = 0; i < toDevice.size(); ++i)
            toDevice[i] = static_cast<char>(i % 253);
        if (!WriteFile(port, toDevice.data(), static_cast<DWORD>(toDevice.size()), &count, &overlapped)) {
            ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
        }
        const std::string atDevice = device.receive(toDevice.size(), 10000ms);
        ASSERT_TRUE(GetOverlappedResult(port, &overlapped, &count, TRUE));
        EXPECT_EQ(count, toDevice.size());
        EXPECT_TRUE(atDevice == toDevice);

        const std::string fromDevice = toDevice.substr(0, 2000);
        device.send(fromDevice);
        std::string got;
        while (got.size() < fromDevice.size()) {
            if (!ReadFile(port, buffer, sizeof buffer, &count, &overlapped)) {
                ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
                ASSERT_TRUE(GetOverlappedResultEx(port, &overlapped, &count, 5000, FALSE));
            }
            got.append(buffer, count);
        }
        EXPECT_TRUE(got == fromDevice);
    }

    Faults injected;
    PtyDevice device;
    HANDLE port = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    char buffer[255];
    DWORD count = 0;
};

TEST_F(Faulty, InterruptedCallsAreRetriedAtEveryCall)
{
    injected.interrupting = true;
    openThePort();
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port, &dcb));
    dcb.BaudRate = 115200;
    ASSERT_TRUE(SetCommState(port, &dcb));
    exchangeBytes();
    ASSERT_TRUE(CloseHandle(port));
    port = INVALID_HANDLE_VALUE;
    const char* names[] = {"open", "close", "read", "write", "poll", "ioctl", "flock", "stat", "tcgetattr",
                           "tcsetattr", "eventfd"};
    for (int call = 0; call < CallCount; ++call)
        EXPECT_GT(injected.interruptions[call], 0) << names[call] << " was never interrupted";
}

struct DeliveryCase {
    const char* name;
    std::atomic<bool> Faults::*fault;
};

class Delivery : public Faulty, public testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, StillBringsEveryByteInOrder)
{
    (injected.*GetParam().fault) = true;
    openThePort();
    exchangeBytes();
}

INSTANTIATE_TEST_SUITE_P(Faults, Delivery,
                         testing::Values(DeliveryCase{"ShortWritesAndEagain", &Faults::shortWrites},
                                         DeliveryCase{"ZeroByteReads", &Faults::zeroByteReads},
                                         DeliveryCase{"InterruptedCalls", &Faults::interrupting}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OpenFailure {
    int error;
    DWORD windowsError;
};

class OpenFails : public Faulty, public testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFails, WithTheWindowsCode)
{
    injected.openErrno = GetParam().error;
    EXPECT_EQ(openPort(device.portName()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), GetParam().windowsError);
}

INSTANTIATE_TEST_SUITE_P(Errors, OpenFails,
                         testing::Values(OpenFailure{ENOENT, ERROR_FILE_NOT_FOUND},
                                         OpenFailure{ENXIO, ERROR_FILE_NOT_FOUND},
                                         OpenFailure{ENODEV, ERROR_FILE_NOT_FOUND},
                                         OpenFailure{EACCES, ERROR_ACCESS_DENIED},
                                         OpenFailure{EPERM, ERROR_ACCESS_DENIED},
                                         OpenFailure{EBUSY, ERROR_ACCESS_DENIED},
                                         OpenFailure{EIO, ERROR_GEN_FAILURE}));

TEST_F(Faulty, ReadFailingWithEioEndsTheReadAndEveryLaterOne)
{
    openThePort();
    startPendingRead();
    injected.readFails = true;
    device.send("x");
    ASSERT_TRUE(GetOverlappedResultEx(port, &overlapped, &count, 5000, FALSE));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(ReadFile(port, buffer, sizeof buffer, &count, &overlapped));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
}

TEST_F(Faulty, WriteFailingWithEioFailsAtOnce)
{
    openThePort();
    injected.writeFails = true;
    EXPECT_FALSE(WriteFile(port, "AT\r", 3, &count, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_FALSE(ReadFile(port, buffer, sizeof buffer, &count, &overlapped));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
}

TEST_F(Faulty, WriteThatNeverProgressesEndsWithCancel)
{
    openThePort();
    injected.writeStalls = true;
    ASSERT_FALSE(WriteFile(port, "AT\r", 3, &count, &overlapped));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResultEx(port, &overlapped, &count, 100, FALSE));
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
    ASSERT_TRUE(CancelIoEx(port, nullptr));
    EXPECT_FALSE(GetOverlappedResult(port, &overlapped, &count, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_EQ(count, 0u);
}

}
