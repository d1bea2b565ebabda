// Faults injected through the system-call seam: interrupted calls, short and refused writes,
// empty reads, failing opens, a rate the driver does not take, and a device that fails with EIO.
#include "OpenPort.h"
#include "PtyDevice.h"
#include "FaultInjection.h"
#include "Port.h"
#include "PortNames.h"
#include "RowName.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <termios.h>

namespace {

using namespace std::chrono_literals;

std::ptrdiff_t OpenDescriptors()
{
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
}

class Faulty : public testing::Test {
protected:
    void SetUp() override
    {
        InjectFaults(injected);
    }
    void TearDown() override
    {
        if (port != INVALID_HANDLE_VALUE)
            CloseHandle(port);
        StopInjectingFaults();
    }

    void OpenThePort()
    {
        port = OpenPort(device.PortName());
        ASSERT_NE(port, INVALID_HANDLE_VALUE);
        COMMTIMEOUTS timeouts{5, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    }

    void StartPendingRead()
    {
        ASSERT_FALSE(ReadFile(port, buffer, sizeof buffer, &count, &overlapped));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    }

    // Bytes both ways, more than the line holds at once: every byte must arrive, in order.
    void ExchangeBytes()
    {
        std::string toDevice(64 * 1024, '\0');
        for (std::size_t i = 0; i < toDevice.size(); ++i)
            toDevice[i] = static_cast<char>(i % 253);
        if (!WriteFile(port, toDevice.data(), static_cast<DWORD>(toDevice.size()), &count, &overlapped)) {
            ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
        }
        const std::string atDevice = device.Read(toDevice.size(), 10000ms);
        ASSERT_TRUE(GetOverlappedResult(port, &overlapped, &count, TRUE));
        EXPECT_EQ(count, toDevice.size());
        EXPECT_TRUE(atDevice == toDevice);

        const std::string fromDevice = toDevice.substr(0, 2000);
        device.Write(fromDevice);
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
    OpenThePort();
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port, &dcb));
    dcb.BaudRate = 115200;
    ASSERT_TRUE(SetCommState(port, &dcb));
    ExchangeBytes();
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
    OpenThePort();
    ExchangeBytes();
}

INSTANTIATE_TEST_SUITE_P(Faults, Delivery,
                         testing::Values(DeliveryCase{"ShortWritesAndEagain", &Faults::shortWrites},
                                         DeliveryCase{"ZeroByteReads", &Faults::zeroByteReads},
                                         DeliveryCase{"InterruptedCalls", &Faults::interrupting}),
                         RowName());

struct OpenFailure {
    const char* name;
    int error;
    DWORD windowsError;
};

class OpenFails : public Faulty, public testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFails, WithTheWindowsCode)
{
    injected.openErrno = GetParam().error;
    EXPECT_EQ(OpenPort(device.PortName()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), GetParam().windowsError);
}

INSTANTIATE_TEST_SUITE_P(Errors, OpenFails,
                         testing::Values(OpenFailure{"ENOENT", ENOENT, ERROR_FILE_NOT_FOUND},
                                         OpenFailure{"ENXIO", ENXIO, ERROR_FILE_NOT_FOUND},
                                         OpenFailure{"ENODEV", ENODEV, ERROR_FILE_NOT_FOUND},
                                         OpenFailure{"EACCES", EACCES, ERROR_ACCESS_DENIED},
                                         OpenFailure{"EPERM", EPERM, ERROR_ACCESS_DENIED},
                                         OpenFailure{"EBUSY", EBUSY, ERROR_ACCESS_DENIED},
                                         OpenFailure{"EIO", EIO, ERROR_GEN_FAILURE}),
                         RowName());

// Out of threads, the port's descriptors (and with them its lock) go back, and the port can be
// opened again once there are threads.
TEST_F(Faulty, OpenThatCannotStartItsThreadKeepsNothing)
{
    const auto before = OpenDescriptors();
    injected.threadFails = true;
    EXPECT_EQ(OpenPort(device.PortName()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(OpenDescriptors(), before);
    injected.threadFails = false;
    OpenThePort();
}

// What happens to an open port whose handle could not be added to the table: dropped unclosed,
// with a read outstanding, it stops its thread and lets go of the device.
TEST_F(Faulty, PortDroppedWithoutCloseHandleReleasesTheDevice)
{
    const auto before = OpenDescriptors();
    {
        auto opened = serial::Port::Open(serial::DevicePathForName(device.PortName()));
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<serial::Port>>(opened));
        auto& port = *std::get<std::shared_ptr<serial::Port>>(opened);
        ASSERT_FALSE(port.Read(buffer, sizeof buffer, &count, &overlapped));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    }
    EXPECT_EQ(overlapped.Internal, ERROR_OPERATION_ABORTED);
    EXPECT_EQ(OpenDescriptors(), before);
    OpenThePort();
}

// A driver that cannot do a rate keeps the one it had; SetCommState then fails as Windows does
// for such a rate and leaves the whole line as it was. Named and unnamed rates alike.
TEST_F(Faulty, RateTheDriverDoesNotTakeFailsAndChangesNothing)
{
    OpenThePort();
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port, &dcb));
    dcb.BaudRate = 57600;
    ASSERT_TRUE(SetCommState(port, &dcb));
    for (DWORD refused : {115200u, 128000u}) {
        injected.refusedRate = refused;
        termios before{};
        tcgetattr(device.SlaveFd(), &before);
        DCB asked = dcb;
        asked.BaudRate = refused;
        asked.ByteSize = 7;
        asked.Parity = EVENPARITY;
        EXPECT_FALSE(SetCommState(port, &asked));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(ReadDeviceLine(device.MasterFd()).baudRate, 57600u);
        termios after{};
        tcgetattr(device.SlaveFd(), &after);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
    }
    dcb.BaudRate = 9600;
    EXPECT_TRUE(SetCommState(port, &dcb));
    EXPECT_EQ(ReadDeviceLine(device.MasterFd()).baudRate, 9600u);
}

TEST_F(Faulty, ReadFailingWithEioEndsTheReadAndEveryLaterOne)
{
    OpenThePort();
    StartPendingRead();
    injected.readFails = true;
    device.Write("x");
    ASSERT_TRUE(GetOverlappedResultEx(port, &overlapped, &count, 5000, FALSE));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(ReadFile(port, buffer, sizeof buffer, &count, &overlapped));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
}

TEST_F(Faulty, WriteFailingWithEioFailsAtOnce)
{
    OpenThePort();
    injected.writeFails = true;
    EXPECT_FALSE(WriteFile(port, "AT\r", 3, &count, &overlapped));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_FALSE(ReadFile(port, buffer, sizeof buffer, &count, &overlapped));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
}

TEST_F(Faulty, WriteThatNeverProgressesEndsWithCancel)
{
    OpenThePort();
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

// Windows waits on the port's handle for an operation with no event of its own, and other I/O on
// the port can signal that handle first; an operation with an event is waited for on the event.
TEST_F(Faulty, OnlyAWaitWithoutAnEventCanEndBeforeItsOperation)
{
    struct Case {
        const char* name;
        bool withEvent;
        DWORD error;
        int wakesLeft;
    };
    OpenThePort();
    injected.writeStalls = true;
    for (const Case& c : {Case{"NoEvent", false, ERROR_IO_INCOMPLETE, 0}, Case{"Event", true, WAIT_TIMEOUT, 1}}) {
        SCOPED_TRACE(c.name);
        OVERLAPPED write{};
        write.hEvent = c.withEvent ? CreateEventA(nullptr, TRUE, FALSE, nullptr) : nullptr;
        ASSERT_FALSE(WriteFile(port, "AT\r", 3, &count, &write));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
        injected.earlyWakes = 1;
        EXPECT_FALSE(GetOverlappedResultEx(port, &write, &count, 100, FALSE));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(injected.earlyWakes, c.wakesLeft);
        ASSERT_TRUE(CancelIoEx(port, &write));
        EXPECT_FALSE(GetOverlappedResult(port, &write, &count, TRUE));
        if (write.hEvent)
            CloseHandle(write.hEvent);
    }
}

}
