// The serial link against Windows' own serial API: COM5 is the link's port, COM6 the device across a null-modem pair.
#include <initializer_list>

#include <gtest/gtest.h>

#include "Com.h"
#include "MessagePump.h"
#include "NullModemDevice.h"
#include "RandomBytes.h"
#include "Receiver.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// SetUp's failure message spells out COM5 and COM6 as text, so a change to either constant has to
// be made there as well.
constexpr unsigned char LinkPort = 5;
constexpr unsigned DevicePort = 6;

// Each test gets a fresh link and receiver, so bytes held or delivered in one test can't leak into
// the next. The device end is declared first, so it opens before the link exists and is destroyed
// after it.
class WindowsLinkTest : public testing::Test {
protected:
    NullModemDevice device_{DevicePort};
    TCom com_;
    Receiver receiver_;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // missing pair.
        ASSERT_TRUE(device_.IsOpen()) << "no COM6: scripts/windows-test.sh links a null-modem pair as COM5 and COM6";
        com_.OnReceive = TReceiveEvent(&receiver_, &Receiver::Receive);
    }

    // Nothing more reaches the device within a while.
    void ExpectDeviceHearsNothing() { EXPECT_EQ(device_.Read(1, 200ms), ""); }
};

TEST_F(WindowsLinkTest, SendLineWritesTheTextAndACarriageReturn)
{
    struct Case {
        ByteString text;
        ByteString wire;
    };
    ASSERT_TRUE(com_.Open(LinkPort));
    // The s suffix keeps the leading NUL, where a plain literal would end. 0x11 and 0x13 are XON
    // and XOFF, which software flow control would swallow. The count returned includes the
    // carriage return: 3 for "AT", 1 for the empty text, 5 for the last case.
    for (const Case& c : {Case{"AT", "AT\r"}, Case{"", "\r"}, Case{"\0\x11\x13\xFF"s, "\0\x11\x13\xFF\r"s}}) {
        EXPECT_EQ(com_.SendLine(c.text), c.wire.size());
        EXPECT_EQ(device_.Read(c.wire.size(), 5s), c.wire);
    }
    ExpectDeviceHearsNothing();
}

TEST_F(WindowsLinkTest, ClosedLinkWritesNothing)
{
    EXPECT_EQ(com_.SendLine("AT"), 0u);
    ASSERT_TRUE(com_.Open(LinkPort));
    com_.Close();
    EXPECT_EQ(com_.SendLine("AT"), 0u);
    ExpectDeviceHearsNothing();
}

TEST_F(WindowsLinkTest, BurstIsDeliveredAsOneTextInChunkMode)
{
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(LinkPort));
    device_.Write("12345");
    ASSERT_TRUE(PumpUntil([&] { return !receiver_.texts.empty(); }));
    // Pumping on after the first text gives a surplus second delivery time to show up.
    PumpFor(100ms);
    EXPECT_EQ(receiver_.texts, std::vector<ByteString>{"12345"});
}

TEST_F(WindowsLinkTest, LineModeHoldsTheRestUntilItsCarriageReturn)
{
    ASSERT_TRUE(com_.Open(LinkPort));
    device_.Write("A\rB\r\nC");
    ASSERT_TRUE(PumpUntil([&] { return receiver_.texts.size() == 2; }));
    // Were the rest not held, "\nC" would come out during this wait as a third text of its own.
    PumpFor(100ms);
    device_.Write("D\r");
    ASSERT_TRUE(PumpUntil([&] { return receiver_.texts.size() == 3; }));
    // The carriage return ends a line and is dropped; a line feed is ordinary data, so the one
    // after "B" opens the next text.
    EXPECT_EQ(receiver_.texts, (std::vector<ByteString>{"A", "B", "\nCD"}));
}

// The driver keeps the settings after the link lets go, so a handle of our
// own reads back what the link set.
TEST_F(WindowsLinkTest, OpenSetsEightNoneOneAt9600AndKeepsFlowControl)
{
    // Trying both settings shows that Open preserves the value it finds; one alone could match by
    // chance a value that Open forces.
    for (bool hardwareFlow : {false, true}) {
        SetPortHardwareFlowControl(LinkPort, hardwareFlow);
        ASSERT_TRUE(com_.Open(LinkPort));
        com_.Close();
        const DCB dcb = PortState(LinkPort);
        EXPECT_EQ(dcb.BaudRate, 9600u);
        EXPECT_EQ(dcb.ByteSize, 8);
        EXPECT_EQ(dcb.Parity, NOPARITY);
        EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
        EXPECT_EQ(static_cast<bool>(dcb.fOutxCtsFlow), hardwareFlow);
    }
}

class WindowsLinkRateTest : public WindowsLinkTest {
protected:
    void ExpectRatesReadBack(std::initializer_list<int> rates)
    {
        for (int rate : rates) {
            // Open puts the line back to 9600, so a rate that failed to take can't pass on the
            // strength of the one before it.
            ASSERT_TRUE(com_.Open(LinkPort));
            EXPECT_TRUE(com_.SetBaudRate(rate));
            com_.Close();
            EXPECT_EQ(PortState(LinkPort).BaudRate, static_cast<DWORD>(rate));
        }
    }
};

TEST_F(WindowsLinkRateTest, RatesWithATermiosNameAreSetAndReadBack)
{
    ExpectRatesReadBack({9600, 19200, 38400, 57600, 115200});
}

TEST_F(WindowsLinkRateTest, RatesWithoutATermiosNameAreSetAndReadBack)
{
    if (RunningUnderWine())
        GTEST_SKIP() << "Wine accepts 14400, 28800, 128000 and 256000, but a pseudo-terminal then reads back 38400";
    ExpectRatesReadBack({14400, 28800, 128000, 256000});
}

TEST_F(WindowsLinkTest, BusyPortCannotBeOpenedUntilReleased)
{
    if (RunningUnderWine())
        GTEST_SKIP() << "Wine opens a COM port a second time despite share mode 0";
    TCom other;
    ASSERT_TRUE(com_.Open(LinkPort));
    EXPECT_FALSE(other.Open(LinkPort));
    com_.Close();
    EXPECT_TRUE(other.Open(LinkPort));
}

TEST_F(WindowsLinkTest, PortWithoutDeviceFails)
{
    for (unsigned char port : {0, 9, 200}) {
        // The cast prints the port as a number; an unsigned char would be streamed as a character.
        EXPECT_FALSE(com_.Open(port)) << int(port);
        EXPECT_EQ(com_.SendLine("x"), 0u);
    }
}

TEST_F(WindowsLinkTest, LeftoversAreDeliveredFirstAfterCloseAndOpen)
{
    ASSERT_TRUE(com_.Open(LinkPort));
    device_.Write("AB");
    // Waiting for both bytes makes sure they were collected by a tick, not by Close.
    ASSERT_TRUE(PumpUntil([&] { return com_.Received.Size() == 2; }));
    com_.Close();
    ASSERT_TRUE(com_.Open(LinkPort));
    device_.Write("C\r");
    ASSERT_TRUE(PumpUntil([&] { return !receiver_.texts.empty(); }));
    EXPECT_EQ(receiver_.texts, std::vector<ByteString>{"ABC"});
}

// The reply that comes as the user clicks Disconnect: the read that takes it
// ends on its own, 5 ms after its last byte, and nothing is cancelled away.
TEST_F(WindowsLinkTest, BurstArrivingAsTheUserDisconnectsIsKept)
{
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(LinkPort));
    for (const ByteString burst : {"OK\r\n", "second reply\r\n"}) {
        device_.Write(burst);
        // No event loop runs between the write and this call, so Close itself has to collect the
        // burst.
        com_.Close();
        EXPECT_EQ(ByteString(com_.Received.View()), burst);
        ASSERT_TRUE(com_.Open(LinkPort));
        // Nothing new is sent after reopening: the timer alone must deliver what was kept, leaving
        // Received empty for the next round's exact comparison.
        ASSERT_TRUE(PumpUntil([&] { return com_.Received.Empty(); }));
    }
    EXPECT_EQ(receiver_.Joined(), "OK\r\nsecond reply\r\n");
}

TEST_F(WindowsLinkTest, OneMegabyteArrivesInOrderByteForByte)
{
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(LinkPort));
    const ByteString sent = RandomBytes(1024 * 1024, 99);
    // The write proceeds while this same thread pumps the link's timer. Waiting for WriteFinished
    // too keeps the buffer alive until the device is done with it.
    device_.BeginWrite(sent);
    const bool complete =
        PumpUntil([&] { return receiver_.Received() >= sent.size() && device_.WriteFinished(); }, 300s);
    ASSERT_TRUE(complete) << receiver_.Received() << " of " << sent.size() << " bytes";
    // EXPECT_TRUE on the comparison keeps a mismatch from printing a megabyte of random bytes.
    EXPECT_TRUE(receiver_.Joined() == sent) << "the bytes delivered differ from the bytes sent";
}

}  // namespace
