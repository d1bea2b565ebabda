// The serial layer on real kernel drivers (the 8250, ftdi_sio, cdc_acm), run in a virtual machine: each
// device and its far end are given from outside, as COMLINE_DRIVERS_<NAME> and COMLINE_DRIVERS_<NAME>_FAR.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "AnotherProgram.h"
#include "OpenPort.h"
#include "RandomBytes.h"
#include "RowName.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Driver {
    const char* name;
    const char* variable;
    // How much of a flood the test sends through it, and how fast (bytes a second, 0: as fast as it takes them).
    // QEMU's serial devices take bytes as fast as they come, not at the line's rate, and drop what their guest
    // driver has not read in time: unpaced, a plain reader (head) lost over half of 64 KiB through the 8250 and
    // a quarter through ftdi_sio. Paced at 11 KB/s and 100 KB/s, nothing was lost.
    std::size_t flood;
    std::size_t pace;
};

std::string Environment(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    return value ? value : "";
}

// The far end of the line: the device's side, raw, read and written by the test.
class FarEnd {
public:
    explicit FarEnd(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        termios settings{};
        if (fd_ != -1 && tcgetattr(fd_, &settings) == 0) {
            cfmakeraw(&settings);
            cfsetspeed(&settings, B115200);
            tcsetattr(fd_, TCSANOW, &settings);
            tcflush(fd_, TCIOFLUSH);
        }
    }
    ~FarEnd()
    {
        if (fd_ != -1)
            close(fd_);
    }
    FarEnd(const FarEnd&) = delete;
    FarEnd& operator=(const FarEnd&) = delete;

    bool IsOpen() const { return fd_ != -1; }

    void Write(const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t count = write(fd_, bytes.data() + sent, bytes.size() - sent);
            if (count > 0)
                sent += static_cast<std::size_t>(count);
            else
                std::this_thread::sleep_for(1ms);
        }
    }

    // Writes the bytes at about `pace` bytes a second, a kilobyte at a time.
    void WritePaced(const std::string& bytes, std::size_t pace)
    {
        constexpr std::size_t Piece = 1024;
        const auto start = Clock::now();
        for (std::size_t at = 0; at < bytes.size(); at += Piece) {
            if (pace > 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(at * 1000000 / pace));
            Write(bytes.substr(at, Piece));
        }
    }

    // Everything that comes until the line has been quiet for `quiet`.
    std::string Drain(std::chrono::milliseconds quiet = 300ms)
    {
        std::string got;
        auto lastAt = Clock::now();
        while (Clock::now() - lastAt < quiet) {
            char buffer[4096];
            const ssize_t count = read(fd_, buffer, sizeof buffer);
            if (count > 0) {
                got.append(buffer, static_cast<std::size_t>(count));
                lastAt = Clock::now();
            } else {
                std::this_thread::sleep_for(1ms);
            }
        }
        return got;
    }

private:
    int fd_;
};

// The UARTs' counters (rx, overruns "oe", framing errors "fe"...), where a lost byte would be counted
// if the 8250 driver lost it.
std::string UartCounters()
{
    std::ifstream file("/proc/tty/driver/serial");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DriverTest : public testing::TestWithParam<Driver> {
protected:
    void SetUp() override
    {
        device_ = Environment(GetParam().variable);
        farPath_ = Environment(std::string(GetParam().variable) + "_FAR");
        if (device_.empty() || farPath_.empty())
            GTEST_SKIP() << GetParam().variable << " names no device: run in the drivers' virtual machine";
        char directory[] = "/tmp/comline-ports-XXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        ports_ = directory;
        ASSERT_EQ(symlink(device_.c_str(), (ports_ + "/COM5").c_str()), 0);
        setenv("COMLINE_PORTS", ports_.c_str(), 1);
        // Each test leaves the line as it found it: the tty keeps its settings from one open to the next,
        // and flow control left on would hold back what the window's checks send after these tests.
        const int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_NE(fd, -1) << device_;
        const bool read = tcgetattr(fd, &found_) == 0;
        const int error = errno;
        close(fd);
        ASSERT_TRUE(read) << device_ << ": " << std::strerror(error);
        foundRead_ = true;
        far_ = std::make_unique<FarEnd>(farPath_);
        ASSERT_TRUE(far_->IsOpen()) << farPath_;
        // What an earlier test sent may still be on its way, held outside the guest by QEMU: a flush
        // here cannot reach it.
        far_->Drain();
    }

    void TearDown() override
    {
        if (port_ != INVALID_HANDLE_VALUE)
            CloseHandle(port_);
        if (const int fd = foundRead_ ? open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) : -1; fd != -1) {
            tcsetattr(fd, TCSANOW, &found_);
            close(fd);
        }
        // The far end takes what a test left unread before it closes: the ACM gadget stops taking
        // anything more from the host once a far end has closed on bytes it did not read.
        if (far_)
            far_->Drain();
        far_.reset();
        if (!ports_.empty()) {
            unlink((ports_ + "/COM5").c_str());
            rmdir(ports_.c_str());
        }
    }

    void OpenAt(DWORD rate)
    {
        port_ = OpenPort("\\\\.\\COM5");
        ASSERT_NE(port_, INVALID_HANDLE_VALUE) << "error " << GetLastError();
        DCB dcb{};
        ASSERT_TRUE(GetCommState(port_, &dcb));
        dcb.BaudRate = rate;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        ASSERT_TRUE(SetCommState(port_, &dcb));
        COMMTIMEOUTS timeouts{5, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(port_, &timeouts));
    }

    // Reads from the port until `count` bytes have come or the line has been quiet for `quiet`.
    std::string ReadPort(std::size_t count, std::chrono::milliseconds quiet = 2000ms)
    {
        std::string got;
        auto lastAt = Clock::now();
        while (got.size() < count && Clock::now() - lastAt < quiet) {
            char buffer[255];
            OVERLAPPED overlapped{};
            DWORD read = 0;
            if (!ReadFile(port_, buffer, sizeof buffer, &read, &overlapped) &&
                !GetOverlappedResultEx(port_, &overlapped, &read, 5000, FALSE))
                break;
            if (read > 0)
                lastAt = Clock::now();
            got.append(buffer, read);
        }
        return got;
    }

    DWORD WritePort(const std::string& bytes, DWORD waitMs)
    {
        OVERLAPPED overlapped{};
        DWORD written = 0;
        if (!WriteFile(port_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &overlapped) &&
            GetLastError() == ERROR_IO_PENDING && !GetOverlappedResultEx(port_, &overlapped, &written, waitMs, FALSE)) {
            CancelIoEx(port_, &overlapped);
            GetOverlappedResult(port_, &overlapped, &written, TRUE);
        }
        return written;
    }

    std::string device_;
    termios found_{};
    bool foundRead_ = false;
    std::string farPath_;
    std::string ports_;
    std::unique_ptr<FarEnd> far_;
    HANDLE port_ = INVALID_HANDLE_VALUE;
};

TEST_P(DriverTest, PassesEveryByteValueBothWaysAndAFloodWhole)
{
    OpenAt(115200);
    far_->Write(EveryByteValue());
    EXPECT_EQ(ReadPort(256), EveryByteValue());
    EXPECT_EQ(WritePort(EveryByteValue(), 5000), 256u);
    EXPECT_EQ(far_->Drain(), EveryByteValue());

    const std::string flood = RandomBytes(GetParam().flood, 7);
    std::thread sender([&] { far_->WritePaced(flood, GetParam().pace); });
    const std::string got = ReadPort(flood.size());
    sender.join();
    EXPECT_EQ(got.size(), flood.size()) << UartCounters();
    EXPECT_TRUE(got == flood) << "the flood arrived changed";
}

// Output the far end does not take waits in the driver; closing purges it rather than wait for
// it to drain (a tty's close waits up to 30 s), so that Disconnect never freezes the window.
TEST_P(DriverTest, ClosingWithOutputHeldBackEndsWithinASecond)
{
    OpenAt(115200);
    DCB dcb{};
    ASSERT_TRUE(GetCommState(port_, &dcb));
    dcb.fOutxCtsFlow = TRUE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    ASSERT_TRUE(SetCommState(port_, &dcb));
    WritePort(std::string(64 * 1024, 'x'), 1000);
    const auto start = Clock::now();
    ASSERT_TRUE(CloseHandle(port_));
    port_ = INVALID_HANDLE_VALUE;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::printf("%s: closed in %lld ms with output held back\n", GetParam().name, static_cast<long long>(took.count()));
    EXPECT_LT(took, 1000ms);
}

// True if the bytes are a stretch of the line sent over and over: none altered, lost or added.
bool IsStretchOfRepeated(const std::string& bytes, const std::string& line)
{
    std::string repeated;
    while (repeated.size() < bytes.size() + 2 * line.size())
        repeated += line;
    return repeated.find(bytes) != std::string::npos;
}

// A line as a device node starts after boot or a replug: cooked, echoing. The device is already
// sending when the port opens, and what the driver took in while open() ran was processed under
// those settings (CR made LF, echoed) before any program could make the line raw. The port purges
// it, so that every byte it reads is one the device sent, unchanged. The echo of it cannot be
// helped from here, and is printed.
TEST_P(DriverTest, ReadsNothingAlteredWhenACookedLineOpensUnderTraffic)
{
    {
        const int fd = open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_NE(fd, -1);
        termios settings{};
        ASSERT_EQ(tcgetattr(fd, &settings), 0);
        settings.c_iflag |= ICRNL | IXON;
        settings.c_oflag |= OPOST | ONLCR;
        settings.c_lflag |= ECHO | ECHOE | ECHOK | ICANON | ISIG | IEXTEN;
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &settings), 0);
        close(fd);
    }
    const std::string line = "streaming data\r\n";
    std::atomic<bool> sending{true};
    // About 8 KB a second, below the pace at which QEMU's UART was seen to lose bytes.
    std::thread sender([&] {
        while (sending) {
            far_->Write(line);
            std::this_thread::sleep_for(2ms);
        }
    });
    std::this_thread::sleep_for(200ms);
    OpenAt(115200);
    std::string got;
    for (const auto until = Clock::now() + 500ms; Clock::now() < until;)
        got += ReadPort(255, 50ms);
    sending = false;
    sender.join();
    got += ReadPort(SIZE_MAX, 300ms);
    const std::string echoed = far_->Drain();
    std::printf("%s: read %zu bytes after opening; %zu bytes echoed while it opened\n", GetParam().name, got.size(),
                echoed.size());
    EXPECT_FALSE(got.empty());
    EXPECT_TRUE(IsStretchOfRepeated(got, line)) << "read altered: " << got.substr(0, 80);
}

TEST_P(DriverTest, AnotherProgramCannotOpenThePortWhileItIsHeld)
{
    ASSERT_EQ(chmod(device_.c_str(), 0666), 0);
    ASSERT_EQ(OpenByAnotherProgram(device_), 0) << "the device cannot be opened at all: the test would show nothing";
    OpenAt(9600);
    EXPECT_EQ(OpenByAnotherProgram(device_), EBUSY);
    ASSERT_TRUE(CloseHandle(port_));
    port_ = INVALID_HANDLE_VALUE;
    EXPECT_EQ(OpenByAnotherProgram(device_), 0);
}

// Every rate of the window's list: one the driver refuses fails and the port keeps the rate it had.
TEST_P(DriverTest, EveryRateIsTakenOrRefusedKeepingTheLast)
{
    OpenAt(9600);
    for (const DWORD rate : {9600u, 14400u, 19200u, 28800u, 38400u, 57600u, 115200u, 128000u, 256000u}) {
        DCB before{};
        ASSERT_TRUE(GetCommState(port_, &before));
        DCB dcb = before;
        dcb.BaudRate = rate;
        const BOOL taken = SetCommState(port_, &dcb);
        DCB after{};
        ASSERT_TRUE(GetCommState(port_, &after));
        std::printf("%s: %lu %s\n", GetParam().name, static_cast<unsigned long>(rate), taken ? "taken" : "refused");
        EXPECT_EQ(after.BaudRate, taken ? rate : before.BaudRate) << rate;
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverTest,
                         testing::Values(Driver{"Uart8250", "COMLINE_DRIVERS_8250", 64 * 1024, 11000},
                                         Driver{"FtdiSio", "COMLINE_DRIVERS_FTDI", 1024 * 1024, 100000},
                                         Driver{"CdcAcm", "COMLINE_DRIVERS_ACM", 1024 * 1024, 0}),
                         RowName());

}  // namespace
