// Faults injected through the system-call seam: interrupted calls, short and refused writes,
// empty reads, failing opens, a rate the driver does not take, and a device that fails with EIO.
#include "Port.h"
#include "PortNames.h"
#include "PortOnDevice.h"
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

class Faulty : public PortOnDevice {
protected:

    void OpenThePort()
    {
        port_ = OpenPort(device_.PortName());
        ASSERT_NE(port_, INVALID_HANDLE_VALUE);
        COMMTIMEOUTS timeouts{5, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port_, &timeouts));
    }

    void StartPendingRead()
    {
        ASSERT_FALSE(ReadFile(port_, buffer_, sizeof buffer_, &count_, &overlapped_));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    }

    // Bytes both ways, more than the line holds at once: every byte must arrive, in order.
    void ExchangeBytes()
    {
        std::string toDevice(64 * 1024, '\0');
        for (std::size_t i = 0; i < toDevice.size(); ++i)
            toDevice[i] = static_cast<char>(i % 253);
        if (!WriteFile(port_, toDevice.data(), static_cast<DWORD>(toDevice.size()), &count_, &overlapped_)) {
            ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
        }
        const std::string atDevice = device_.Read(toDevice.size(), 10000ms);
        ASSERT_TRUE(GetOverlappedResult(port_, &overlapped_, &count_, TRUE));
        EXPECT_EQ(count_, toDevice.size());
        EXPECT_TRUE(atDevice == toDevice);

        const std::string fromDevice = toDevice.substr(0, 2000);
        device_.Write(fromDevice);
        std::string got;
        while (got.size() < fromDevice.size()) {
            if (!ReadFile(port_, buffer_, sizeof buffer_, &count_, &overlapped_)) {
                ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
                ASSERT_TRUE(GetOverlappedResultEx(port_, &overlapped_, &count_, 5000, FALSE));
            }
            got.append(buffer_, count_);
        }
        EXPECT_TRUE(got == fromDevice);
    }
};

TEST_F(Faulty, InterruptedCallsAreRetriedAtEveryCall)
{
    faults_.interrupting = true;
    OpenThePort();
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port_, &dcb));
    dcb.BaudRate = 115200;
    ASSERT_TRUE(SetCommState(port_, &dcb));
    ExchangeBytes();
    ASSERT_TRUE(CloseHandle(port_));
    port_ = INVALID_HANDLE_VALUE;
    const char* names[] = {"open", "close", "read", "write", "poll", "ioctl", "flock", "stat", "tcgetattr",
                           "tcsetattr", "eventfd"};
    for (int call = 0; call < CallCount; ++call)
        EXPECT_GT(faults_.interruptions[call], 0) << names[call] << " was never interrupted";
}

struct DeliveryCase {
    const char* name;
    std::atomic<bool> Faults::*fault;
};

class Delivery : public Faulty, public testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, StillBringsEveryByteInOrder)
{
    (faults_.*GetParam().fault) = true;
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
    faults_.openErrno = GetParam().error;
    EXPECT_EQ(OpenPort(device_.PortName()), INVALID_HANDLE_VALUE);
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
    faults_.threadFails = true;
    EXPECT_EQ(OpenPort(device_.PortName()), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(OpenDescriptors(), before);
    faults_.threadFails = false;
    OpenThePort();
}

// What happens to an open port whose handle could not be added to the table: dropped unclosed,
// with a read outstanding, it stops its thread and lets go of the device.
TEST_F(Faulty, PortDroppedWithoutCloseHandleReleasesTheDevice)
{
    const auto before = OpenDescriptors();
    {
        auto opened = serial::Port::Open(serial::DevicePathForName(device_.PortName()));
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<serial::Port>>(opened));
        auto& port = *std::get<std::shared_ptr<serial::Port>>(opened);
        ASSERT_FALSE(port.Read(buffer_, sizeof buffer_, &count_, &overlapped_));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    }
    EXPECT_EQ(overlapped_.Internal, ERROR_OPERATION_ABORTED);
    EXPECT_EQ(OpenDescriptors(), before);
    OpenThePort();
}

// A driver that cannot do a rate keeps the one it had; SetCommState then fails as Windows does
// for such a rate and leaves the whole line as it was. Named and unnamed rates alike.
TEST_F(Faulty, RateTheDriverDoesNotTakeFailsAndChangesNothing)
{
    OpenThePort();
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port_, &dcb));
    dcb.BaudRate = 57600;
    ASSERT_TRUE(SetCommState(port_, &dcb));
    for (DWORD refused : {115200u, 128000u}) {
        faults_.refusedRate = refused;
        termios before{};
        tcgetattr(device_.SlaveFd(), &before);
        DCB asked = dcb;
        asked.BaudRate = refused;
        asked.ByteSize = 7;
        asked.Parity = EVENPARITY;
        EXPECT_FALSE(SetCommState(port_, &asked));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 57600u);
        termios after{};
        tcgetattr(device_.SlaveFd(), &after);
        EXPECT_EQ(after.c_cflag, before.c_cflag);
    }
    dcb.BaudRate = 9600;
    EXPECT_TRUE(SetCommState(port_, &dcb));
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 9600u);
}

TEST_F(Faulty, ReadFailingWithEioEndsTheReadAndEveryLaterOne)
{
    OpenThePort();
    StartPendingRead();
    faults_.readFails = true;
    device_.Write("x");
    ASSERT_TRUE(GetOverlappedResultEx(port_, &overlapped_, &count_, 5000, FALSE));
    EXPECT_EQ(count_, 0u);
    EXPECT_FALSE(ReadFile(port_, buffer_, sizeof buffer_, &count_, &overlapped_));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
}

TEST_F(Faulty, WriteFailingWithEioFailsAtOnce)
{
    OpenThePort();
    faults_.writeFails = true;
    EXPECT_FALSE(WriteFile(port_, "AT\r", 3, &count_, &overlapped_));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_FALSE(ReadFile(port_, buffer_, sizeof buffer_, &count_, &overlapped_));
    EXPECT_NE(GetLastError(), ERROR_IO_PENDING);
}

TEST_F(Faulty, WriteThatNeverProgressesEndsWithCancel)
{
    OpenThePort();
    faults_.writeStalls = true;
    ASSERT_FALSE(WriteFile(port_, "AT\r", 3, &count_, &overlapped_));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResultEx(port_, &overlapped_, &count_, 100, FALSE));
    EXPECT_EQ(GetLastError(), WAIT_TIMEOUT);
    ASSERT_TRUE(CancelIoEx(port_, nullptr));
    EXPECT_FALSE(GetOverlappedResult(port_, &overlapped_, &count_, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_EQ(count_, 0u);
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
    faults_.writeStalls = true;
    for (const Case& c : {Case{"NoEvent", false, ERROR_IO_INCOMPLETE, 0}, Case{"Event", true, WAIT_TIMEOUT, 1}}) {
        SCOPED_TRACE(c.name);
        OVERLAPPED write{};
        write.hEvent = c.withEvent ? CreateEventA(nullptr, TRUE, FALSE, nullptr) : nullptr;
        ASSERT_FALSE(WriteFile(port_, "AT\r", 3, &count_, &write));
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
        faults_.earlyWakes = 1;
        EXPECT_FALSE(GetOverlappedResultEx(port_, &write, &count_, 100, FALSE));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(faults_.earlyWakes, c.wakesLeft);
        ASSERT_TRUE(CancelIoEx(port_, &write));
        EXPECT_FALSE(GetOverlappedResult(port_, &write, &count_, TRUE));
        if (write.hEvent)
            CloseHandle(write.hEvent);
    }
}

}
