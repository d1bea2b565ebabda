// A port in whatever state an earlier program left its line: Connect (Open, then SetBaudRate, as
// the window does) makes it raw 8N1 at the chosen rate, and every byte value passes both ways.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "Com.h"
#include "PtyDevice.h"
#include "QtPump.h"
#include "Receiver.h"
#include "RandomBytes.h"
#include "RowName.h"

namespace {

using namespace std::string_literals;

// The line as the device's end sees it: a pty's ends share one set of settings.
termios2 LineOf(int fd)
{
    termios2 line{};
    EXPECT_EQ(ioctl(fd, TCGETS2, &line), 0);
    return line;
}

void SetRate(termios2& line, tcflag_t name, unsigned rate)
{
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= name;
    line.c_ispeed = rate;
    line.c_ospeed = rate;
}

void SetFormat(termios2& line, tcflag_t format)
{
    line.c_cflag = (line.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) | format;
}

struct LeftState {
    const char* name;
    void (*leave)(termios2& line);
};

void LeaveEverything(termios2& line)
{
    line.c_cc[VSTART] = 0;
    line.c_cc[VSTOP] = 0;
    SetFormat(line, CS7 | PARENB | PARODD | CMSPAR | CSTOPB);
    line.c_cflag |= CRTSCTS;
    line.c_iflag |= IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK;
    line.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;
    line.c_oflag |= OPOST | ONLCR | OCRNL;
    line.c_cc[VMIN] = 5;
    line.c_cc[VTIME] = 10;
    SetRate(line, BOTHER, 12345);
}

// Each on top of what a new pty has (38400 baud, ICRNL, IXON, ECHO, ICANON, ONLCR...).
const LeftState LeftStates[] = {
    {"XonAndXoffBothZero", [](termios2& line) { line.c_cc[VSTART] = line.c_cc[VSTOP] = 0; }},
    {"XonAndXoffEqual", [](termios2& line) { line.c_cc[VSTART] = line.c_cc[VSTOP] = 0x13; }},
    {"FiveDataBitsOneAndAHalfStopBits", [](termios2& line) { SetFormat(line, CS5 | CSTOPB); }},
    {"SixDataBits", [](termios2& line) { SetFormat(line, CS6); }},
    {"SevenDataBitsEvenParity", [](termios2& line) { SetFormat(line, CS7 | PARENB); }},
    {"OddParity", [](termios2& line) { SetFormat(line, CS8 | PARENB | PARODD); }},
    {"MarkParity", [](termios2& line) { SetFormat(line, CS8 | PARENB | PARODD | CMSPAR); }},
    {"TwoStopBits", [](termios2& line) { SetFormat(line, CS8 | CSTOPB); }},
    {"HardwareFlowControl", [](termios2& line) { line.c_cflag |= CRTSCTS; }},
    {"SoftwareFlowControl", [](termios2& line) { line.c_iflag |= IXON | IXOFF | IXANY; }},
    {"CanonicalEchoAndSignals", [](termios2& line) { line.c_lflag |= ICANON | ECHO | ISIG | IEXTEN; }},
    {"OutputProcessing", [](termios2& line) { line.c_oflag |= OPOST | ONLCR | OCRNL; }},
    {"InputTranslation", [](termios2& line) { line.c_iflag |= ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK; }},
    {"MinAndTime",
     [](termios2& line) {
         line.c_cc[VMIN] = 5;
         line.c_cc[VTIME] = 10;
     }},
    {"HungUpAtB0", [](termios2& line) { SetRate(line, B0, 0); }},
    {"B50", [](termios2& line) { SetRate(line, B50, 50); }},
    {"OddRate", [](termios2& line) { SetRate(line, BOTHER, 12345); }},
    {"AllAtOnce", LeaveEverything},
};

struct ChosenRate {
    const char* name;
    int rate;
    tcflag_t speed;
};

const ChosenRate ChosenRates[] = {{"At9600", 9600, B9600}, {"At115200", 115200, B115200}};

class LeftLine : public testing::TestWithParam<std::tuple<LeftState, ChosenRate>> {
protected:
    PtyDevice device_{5};
    TCom com_;
    Receiver receiver_;

    void SetUp() override
    {
        com_.LineMode = false;
        com_.OnReceive = TReceiveEvent(&receiver_, &Receiver::Receive);
    }
};

TEST_P(LeftLine, ConnectMakesItRawEightNoneOneAtTheChosenRate)
{
    const auto& [state, chosen] = GetParam();
    termios2 left = LineOf(device_.MasterFd());
    state.leave(left);
    ASSERT_EQ(ioctl(device_.MasterFd(), TCSETS2, &left), 0);
    const bool hardwareFlow = LineOf(device_.MasterFd()).c_cflag & CRTSCTS;

    ASSERT_TRUE(com_.Open(5));
    ASSERT_TRUE(com_.SetBaudRate(chosen.rate));

    const termios2 line = LineOf(device_.MasterFd());
    // Under its name, so that stty shows it.
    EXPECT_EQ(line.c_cflag & CBAUD, chosen.speed);
    EXPECT_EQ(line.c_ospeed, static_cast<unsigned>(chosen.rate));
    EXPECT_EQ(line.c_ispeed, static_cast<unsigned>(chosen.rate));
    EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(line.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    // Flow control stays as the driver has it: the RTS/CTS handshake as it was left; a raw open
    // leaves no Xon/Xoff, as a Windows driver starts.
    EXPECT_EQ((line.c_cflag & CRTSCTS) != 0, hardwareFlow);
    EXPECT_EQ(line.c_iflag & (IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON | IXOFF |
                              IXANY | INPCK),
              0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    EXPECT_EQ(line.c_cc[VMIN], 0);
    EXPECT_EQ(line.c_cc[VTIME], 0);

    const ByteString all = EveryByteValue();
    device_.Write(all);
    ASSERT_TRUE(PumpUntil([&] { return receiver_.Joined().size() >= all.size(); }));
    EXPECT_TRUE(receiver_.Joined() == all) << "the device's bytes arrived changed";
    // An echo of what the device sent would come first.
    EXPECT_EQ(com_.SendLine(all), all.size() + 1);
    EXPECT_TRUE(device_.Read(all.size() + 1) == all + "\r") << "the bytes sent arrived changed";
}

INSTANTIATE_TEST_SUITE_P(States, LeftLine, testing::Combine(testing::ValuesIn(LeftStates), testing::ValuesIn(ChosenRates)),
                         RowName());

}  // namespace
