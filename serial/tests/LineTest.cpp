// The line: raw both ways, every rate, the data format, and flow control kept.
#include "LineSettings.h"
#include "OpenPort.h"
#include "PtyDevice.h"
#include "RandomBytes.h"
#include "RowName.h"

#include <gtest/gtest.h>
#include <termios.h>

namespace {

using namespace std::chrono_literals;

// Each test gets its own pty with a port open on it. The pty's slave descriptor stays open beside
// the port, so a test can read or change the same tty's termios without going through the port.
class Line : public testing::Test {
protected:
    void SetUp() override
    {
        port_ = OpenPort(device_.PortName());
        ASSERT_NE(port_, INVALID_HANDLE_VALUE);
    }
    // Runs before device_ is destroyed, so the port is closed while its pty still exists.
    void TearDown() override { CloseHandle(port_); }

    termios SlaveSettings() const
    {
        termios settings{};
        tcgetattr(device_.SlaveFd(), &settings);
        return settings;
    }

    // Records a failure with EXPECT, because ASSERT cannot be used in a function that returns a
    // value.
    DCB PortState()
    {
        DCB dcb{};
        EXPECT_TRUE(GetCommState(port_, &dcb));
        return dcb;
    }

    BOOL SetPortState(DCB dcb) { return SetCommState(port_, &dcb); }

    // Reads exactly `count` bytes from the port, one overlapped read after another.
    std::string ReadPort(std::size_t count)
    {
        std::string got;
        while (got.size() < count) {
            // At 255 bytes a read, the 256 byte values need at least two rounds.
            char buffer[255];
            OVERLAPPED overlapped{};
            DWORD read = 0;
            if (!ReadFile(port_, buffer, sizeof buffer, &read, &overlapped)) {
                EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
                // A pending read is given 5 seconds. After that the loop ends with what has come
                // so far, and the caller's comparison fails instead of the test hanging.
                if (!GetOverlappedResultEx(port_, &overlapped, &read, 5000, FALSE))
                    break;
            }
            got.append(buffer, read);
        }
        return got;
    }

    PtyDevice device_;
    HANDLE port_ = INVALID_HANDLE_VALUE;
};

// Guards what the raw-mode tests rest on: a new pty turns CR into LF on input, echoes, and puts CR
// before LF on output. If it started raw, those tests would pass without the port doing anything.
TEST(NewPty, StartsCooked)
{
    PtyDevice device;
    termios settings{};
    tcgetattr(device.SlaveFd(), &settings);
    EXPECT_TRUE(settings.c_iflag & ICRNL);
    EXPECT_TRUE(settings.c_lflag & ECHO);
    EXPECT_TRUE(settings.c_oflag & ONLCR);
}

// What came while the line was still as a new device node starts is purged: taken in cooked (CR
// made LF, a line held back until its end, erase characters applied), it may be altered. What
// comes once the port is open passes unchanged.
class CookedLine : public Line {
protected:
    void SetUp() override
    {
        // Has to come before Line::SetUp opens the port; written afterwards, these bytes would be
        // ordinary input. The B has no line end, so the cooked line holds it back.
        device_.Write("A\rB");
        Line::SetUp();
    }
};

TEST_F(CookedLine, WhatCameBeforeTheLineWasRawIsPurged)
{
    // Only the interval time-out is set: once a byte has come, a read ends after a gap of 5 ms
    // instead of waiting to fill its whole buffer.
    COMMTIMEOUTS timeouts{5, 0, 0, 0, 0};
    SetCommTimeouts(port_, &timeouts);
    device_.Write("C\r");
    // A byte left from before the open would come first here, and a line that was still cooked
    // would give LF for the CR.
    EXPECT_EQ(ReadPort(2), "C\r");
}

TEST_F(Line, PassesEveryByteValueFromTheDeviceUnchanged)
{
    COMMTIMEOUTS timeouts{5, 0, 0, 0, 0};
    SetCommTimeouts(port_, &timeouts);
    device_.Write(EveryByteValue());
    EXPECT_EQ(ReadPort(256), EveryByteValue());
    // Nothing came back: the line does not echo.
    EXPECT_EQ(device_.Read(1, 50ms), "");
}

TEST_F(Line, PassesEveryByteValueToTheDeviceUnchanged)
{
    // The write may still be pending when WriteFile returns, so the OVERLAPPED and the bytes must
    // both live until the wait below has ended it.
    OVERLAPPED overlapped{};
    const std::string bytes = EveryByteValue();
    DWORD written = 0;
    if (!WriteFile(port_, bytes.data(), 256, &written, &overlapped)) {
        ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
        ASSERT_TRUE(GetOverlappedResult(port_, &overlapped, &written, TRUE));
    }
    EXPECT_EQ(written, 256u);
    // Asks for one byte more than was written, so that the read goes on to its time limit and
    // would also catch an added byte, such as a CR put before the LF.
    EXPECT_EQ(device_.Read(257, 200ms), bytes);
}

TEST_F(Line, IsRawAfterOpen)
{
    const termios settings = SlaveSettings();
    EXPECT_FALSE(settings.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP));
    EXPECT_FALSE(settings.c_oflag & OPOST);
    EXPECT_FALSE(settings.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_TRUE(settings.c_cflag & CLOCAL);
    EXPECT_TRUE(settings.c_cflag & CREAD);
    // With VMIN and VTIME both 0, a read on the tty returns at once with whatever is there, even
    // nothing, so the tty adds no waiting of its own to the port's time-outs.
    EXPECT_EQ(settings.c_cc[VMIN], 0);
    EXPECT_EQ(settings.c_cc[VTIME], 0);
}

struct RateCase {
    const char* name;
    DWORD rate;
    // What stty and cfgetospeed show: the rate's Bnnn name, or for a rate without one BOTHER
    // (glibc's CBAUDEX), which stty shows as "speed 0 baud".
    speed_t speed;
};

class Rate : public Line, public testing::WithParamInterface<RateCase> {};

// Three views have to agree: the port's own report, the line as seen from the master end, and the
// termios speeds at the slave. Output and input speed are both checked because termios keeps them
// apart.
TEST_P(Rate, IsSetUnderItsNameAndReadBack)
{
    DCB dcb = PortState();
    dcb.BaudRate = GetParam().rate;
    ASSERT_TRUE(SetPortState(dcb));
    EXPECT_EQ(PortState().BaudRate, GetParam().rate);
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, GetParam().rate);
    const termios settings = SlaveSettings();
    EXPECT_EQ(cfgetospeed(&settings), GetParam().speed);
    EXPECT_EQ(cfgetispeed(&settings), GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(LinkRates, Rate,
                         testing::Values(RateCase{"At9600", 9600, B9600}, RateCase{"At14400", 14400, CBAUDEX},
                                         RateCase{"At19200", 19200, B19200}, RateCase{"At28800", 28800, CBAUDEX},
                                         RateCase{"At38400", 38400, B38400}, RateCase{"At57600", 57600, B57600},
                                         RateCase{"At115200", 115200, B115200}, RateCase{"At128000", 128000, CBAUDEX},
                                         RateCase{"At256000", 256000, CBAUDEX}),
                         RowName());

// A Windows driver never holds equal Xon and Xoff characters, and SetCommState refuses them; a
// tty may be left with both the same, and GetCommState must not report what SetCommState refuses.
TEST_F(Line, StateReadFromEqualXonAndXoffIsTakenBack)
{
    // With 0, both characters must be replaced to reach 0x11 and 0x13; with 0x13, Xoff is right
    // already and only Xon has to change.
    for (cc_t same : {0, 0x13}) {
        termios settings = SlaveSettings();
        settings.c_cc[VSTART] = same;
        settings.c_cc[VSTOP] = same;
        // Set at the slave, past the port, because SetCommState would refuse the equal pair.
        tcsetattr(device_.SlaveFd(), TCSANOW, &settings);
        const DCB dcb = PortState();
        EXPECT_EQ(dcb.XonChar, 0x11) << int(same);
        EXPECT_EQ(dcb.XoffChar, 0x13) << int(same);
        EXPECT_TRUE(SetPortState(dcb)) << int(same);
        // Writing the state back must also mend the tty itself, not only the report of it.
        EXPECT_EQ(SlaveSettings().c_cc[VSTART], 0x11);
        EXPECT_EQ(SlaveSettings().c_cc[VSTOP], 0x13);
    }
}

// A pty keeps every line at eight data bits without parity whatever it is asked, so only the
// stop bits show there; the data bits and parity are checked on termios flags below.
TEST_F(Line, TakesEightDataBitsNoParityOneStopBit)
{
    // Puts two stop bits on the line first, so that going to one is a change that can be seen and
    // not the state the pty began in.
    termios settings = SlaveSettings();
    settings.c_cflag |= CSTOPB;
    tcsetattr(device_.SlaveFd(), TCSANOW, &settings);
    DCB dcb = PortState();
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);

    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    ASSERT_TRUE(SetPortState(dcb));
    settings = SlaveSettings();
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(settings.c_cflag & (PARENB | CSTOPB));
    dcb = PortState();
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
}

struct FormatCase {
    const char* name;
    BYTE byteSize;
    BYTE parity;
    BYTE stopBits;
    tcflag_t flags;
};

class Format : public testing::TestWithParam<FormatCase> {};

TEST_P(Format, MapsToTermiosFlagsAndBack)
{
    DCB dcb{};
    dcb.ByteSize = GetParam().byteSize;
    dcb.Parity = GetParam().parity;
    dcb.StopBits = GetParam().stopBits;
    termios settings{};
    // Sets every format flag beforehand, so that ApplyDcb has to clear what the row does not name:
    // for 7E1, CS8 must become CS7, and PARODD, CMSPAR and CSTOPB must go. CREAD is no part of the
    // format and must survive.
    settings.c_cflag = CS8 | PARENB | PARODD | CMSPAR | CSTOPB | CREAD;
    serial::ApplyDcb(settings, dcb);
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), GetParam().flags);
    EXPECT_TRUE(settings.c_cflag & CREAD);
    const DCB described = serial::DescribeLine(settings, 9600);
    EXPECT_EQ(described.ByteSize, GetParam().byteSize);
    EXPECT_EQ(described.Parity, GetParam().parity);
    EXPECT_EQ(described.StopBits, GetParam().stopBits);
}

// CMSPAR with PARENB gives space parity, and PARODD on top of them gives mark. CSTOPB is the only
// stop-bit flag, so the data bits decide how it is read back: as one and a half stop bits with
// CS5, as two with CS7.
INSTANTIATE_TEST_SUITE_P(
    DataBitsParityStopBits, Format,
    testing::Values(FormatCase{"8N1", 8, NOPARITY, ONESTOPBIT, CS8}, FormatCase{"7E1", 7, EVENPARITY, ONESTOPBIT, CS7 | PARENB},
                    FormatCase{"7O2", 7, ODDPARITY, TWOSTOPBITS, CS7 | PARENB | PARODD | CSTOPB},
                    FormatCase{"6M1", 6, MARKPARITY, ONESTOPBIT, CS6 | PARENB | PARODD | CMSPAR},
                    FormatCase{"8S1", 8, SPACEPARITY, ONESTOPBIT, CS8 | PARENB | CMSPAR},
                    FormatCase{"5N15", 5, NOPARITY, ONE5STOPBITS, CS5 | CSTOPB}),
    RowName());

TEST_F(Line, KeepsHardwareFlowControlWhenTheStateIsWrittenBack)
{
    termios settings = SlaveSettings();
    // Turned on past the port, so the DCB has to report it for the flag to survive when a caller
    // reads the state, changes the rate and writes it back.
    settings.c_cflag |= CRTSCTS;
    tcsetattr(device_.SlaveFd(), TCSANOW, &settings);
    DCB dcb = PortState();
    EXPECT_TRUE(dcb.fOutxCtsFlow);
    EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_HANDSHAKE);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    ASSERT_TRUE(SetPortState(dcb));
    EXPECT_TRUE(SlaveSettings().c_cflag & CRTSCTS);
}

TEST_F(Line, AppliesSoftwareFlowControlOnlyWhenAsked)
{
    DCB dcb = PortState();
    EXPECT_FALSE(dcb.fOutX);
    EXPECT_FALSE(dcb.fInX);
    dcb.fOutX = 1;
    dcb.fInX = 1;
    ASSERT_TRUE(SetPortState(dcb));
    EXPECT_TRUE(SlaveSettings().c_iflag & IXON);
    EXPECT_TRUE(SlaveSettings().c_iflag & IXOFF);
    // Turning it off again shows that a cleared field reaches the tty; the checks above would also
    // pass if the flags could only ever be set.
    dcb.fOutX = 0;
    dcb.fInX = 0;
    ASSERT_TRUE(SetPortState(dcb));
    EXPECT_FALSE(SlaveSettings().c_iflag & (IXON | IXOFF));
}

struct InvalidDcbCase {
    const char* name;
    // Gets a state that SetCommState has just accepted, so what it changes is the only reason for
    // the refusal.
    void (*spoil)(DCB&);
};

class InvalidDcb : public Line, public testing::WithParamInterface<InvalidDcbCase> {};

TEST_P(InvalidDcb, FailsAndChangesNothing)
{
    DCB dcb = PortState();
    // Puts a known rate on the line first. If the port applied some fields before checking the
    // others, the flags or this rate would differ after the refused call.
    dcb.BaudRate = 57600;
    ASSERT_TRUE(SetPortState(dcb));
    const termios before = SlaveSettings();
    GetParam().spoil(dcb);
    EXPECT_FALSE(SetPortState(dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const termios after = SlaveSettings();
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 57600u);
}

// The rows start from eight data bits, which a pty always reports, so one and a half stop bits
// alone are enough to spoil the state.
INSTANTIATE_TEST_SUITE_P(
    Values, InvalidDcb,
    testing::Values(InvalidDcbCase{"RateZero", [](DCB& dcb) { dcb.BaudRate = 0; }},
                    InvalidDcbCase{"FourDataBits", [](DCB& dcb) { dcb.ByteSize = 4; }},
                    InvalidDcbCase{"NineDataBits", [](DCB& dcb) { dcb.ByteSize = 9; }},
                    InvalidDcbCase{"UnknownParity", [](DCB& dcb) { dcb.Parity = 5; }},
                    InvalidDcbCase{"UnknownStopBits", [](DCB& dcb) { dcb.StopBits = 3; }},
                    InvalidDcbCase{"OneAndAHalfStopBitsWithEightDataBits",
                                   [](DCB& dcb) { dcb.StopBits = ONE5STOPBITS; }},
                    InvalidDcbCase{"TwoStopBitsWithFiveDataBits",
                                   [](DCB& dcb) {
                                       // Two stop bits go with eight data bits, so this row has to
                                       // change both fields to get a pair that is refused.
                                       dcb.ByteSize = 5;
                                       dcb.StopBits = TWOSTOPBITS;
                                   }},
                    InvalidDcbCase{"XonCharEqualToXoffChar", [](DCB& dcb) { dcb.XonChar = dcb.XoffChar; }}),
    RowName());

}
