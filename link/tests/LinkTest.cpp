// The serial link against a pseudo-terminal playing the device, with a Qt event loop running its timer.
#include <chrono>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "Com.h"
#include "FaultInjection.h"
#include "PortRequests.h"
#include "ProcessUsage.h"
#include "PtyDevice.h"
#include "QtPump.h"
#include "RandomBytes.h"
#include "Receiver.h"
#include "RowName.h"
#include "ScarceMemory.h"

// What a link holds that its owner never sees: the port it opened and its poll timer.
struct LinkProbe {
    static HANDLE Port(const TCom& com) { return com.PortHandle; }
    static unsigned PollInterval(const TCom& com) { return com.PollTimer->Interval(); }
};

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Faults injected under the serial layer for as long as this lives.
struct InjectedFaults : Faults {
    InjectedFaults() { InjectFaults(*this); }
    ~InjectedFaults() { StopInjectingFaults(); }
};

class LinkTest : public testing::Test {
protected:
    PtyDevice device_{5};
    TCom com_;
    Receiver receiver_;

    void SetUp() override { com_.OnReceive = TReceiveEvent(&receiver_, &Receiver::Receive); }
};

TEST_F(LinkTest, SendLineWritesTheTextAndACarriageReturn)
{
    struct Case {
        ByteString text;
        ByteString wire;
    };
    ASSERT_TRUE(com_.Open(5));
    for (const Case& c : {Case{"AT", "AT\r"}, Case{"", "\r"}, Case{"\0\x11\x13\xFF"s, "\0\x11\x13\xFF\r"s}}) {
        EXPECT_EQ(com_.SendLine(c.text), c.wire.size());
        EXPECT_EQ(device_.Read(c.wire.size()), c.wire);
    }
    EXPECT_EQ(device_.Drain(), "");
}

TEST_F(LinkTest, ClosedLinkSendsAndSetsNothing)
{
    EXPECT_EQ(com_.SendLine("AT"), 0u);
    EXPECT_FALSE(com_.SetBaudRate(115200));
    ASSERT_TRUE(com_.Open(5));
    com_.Close();
    EXPECT_EQ(com_.SendLine("AT"), 0u);
    EXPECT_FALSE(com_.SetBaudRate(115200));
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 9600u);
    EXPECT_EQ(device_.Drain(), "");
}

TEST_F(LinkTest, BurstIsDeliveredAsOneTextInChunkMode)
{
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(5));
    device_.Write("12345");
    ASSERT_TRUE(PumpUntil([&] { return !receiver_.texts.empty(); }));
    PumpFor(100ms);
    EXPECT_EQ(receiver_.texts, std::vector<ByteString>{"12345"});
}

// Two bursts of 200 bytes, more than one read holds, and the pause between them.
struct BurstsCase {
    const char* name;
    std::chrono::microseconds pause;
    std::vector<ByteString> delivered;
};

const ByteString FirstBurst(200, 'a');
const ByteString SecondBurst(200, 'b');

class Bursts : public LinkTest, public testing::WithParamInterface<BurstsCase> {};

// Half a millisecond apart, the bursts fill the first read at once, and the tick that collects it
// starts a read of the rest, which ends one read interval (5 ms) later, well before the next tick:
// both reads are delivered together, one text. A pause far longer than the interval and than two
// poll ticks (a burst is delivered up to two ticks after its read ends) lets the first burst be
// delivered on its own, with room left for a loaded machine's late ticks.
TEST_P(Bursts, AreOneTextUnlessAPauseSeparatesThem)
{
    const BurstsCase& c = GetParam();
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(5));
    std::thread sender([&] {
        device_.Write(FirstBurst);
        std::this_thread::sleep_for(c.pause);
        device_.Write(SecondBurst);
    });
    const bool arrived =
        PumpUntil([&] { return receiver_.Joined().size() >= FirstBurst.size() + SecondBurst.size(); });
    sender.join();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(receiver_.texts, c.delivered);
}

INSTANTIATE_TEST_SUITE_P(Gaps, Bursts,
                         testing::Values(BurstsCase{"HalfAMillisecondApart", 500us, {FirstBurst + SecondBurst}},
                                         BurstsCase{"HundredAndFiftyMillisecondsApart", 150ms,
                                                    {FirstBurst, SecondBurst}}),
                         RowName());

TEST_F(LinkTest, LineModeHoldsTheRestUntilItsCarriageReturn)
{
    ASSERT_TRUE(com_.Open(5));
    device_.Write("A\rB\r\nC");
    ASSERT_TRUE(PumpUntil([&] { return receiver_.texts.size() == 2; }));
    device_.Write("D\r");
    ASSERT_TRUE(PumpUntil([&] { return receiver_.texts.size() == 3; }));
    EXPECT_EQ(receiver_.texts, (std::vector<ByteString>{"A", "B", "\nCD"}));
}

TEST_F(LinkTest, OpenSetsEightNoneOneAt9600AndKeepsFlowControl)
{
    for (bool hardwareFlow : {false, true}) {
        SetDeviceHardwareFlowControl(device_.MasterFd(), hardwareFlow);
        ASSERT_TRUE(com_.Open(5));
        const DeviceLine line = ReadDeviceLine(device_.MasterFd());
        EXPECT_EQ(line.baudRate, 9600u);
        EXPECT_EQ(line.dataBits, 8u);
        EXPECT_FALSE(line.parity);
        EXPECT_FALSE(line.twoStopBits);
        EXPECT_EQ(line.hardwareFlowControl, hardwareFlow);
        EXPECT_FALSE(line.softwareFlowControl);
        com_.Close();
    }
}

// Read back through the serial layer and the timer: a read waits without limit for its first
// byte and ends 5 ms after its last, writes have no time-out, the driver is offered queues of 1026
// and 255 bytes, and the link polls every 25 ms.
TEST_F(LinkTest, OpenAsksForTheReadIntervalTheQueueSizesAndThePollPeriod)
{
    ASSERT_TRUE(com_.Open(5));
    const HANDLE port = LinkProbe::Port(com_);
    COMMTIMEOUTS timeouts{};
    ASSERT_TRUE(GetCommTimeouts(port, &timeouts));
    EXPECT_EQ(timeouts.ReadIntervalTimeout, 5u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(timeouts.ReadTotalTimeoutConstant, 0u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 0u);
    const QueueSizes queues = RecommendedQueueSizes(port);
    EXPECT_EQ(queues.in, 1026u);
    EXPECT_EQ(queues.out, 255u);
    EXPECT_EQ(LinkProbe::PollInterval(com_), 25u);
}

TEST_F(LinkTest, EveryRateOfTheListIsSetAndReadBack)
{
    ASSERT_TRUE(com_.Open(5));
    for (int rate : {9600, 14400, 19200, 28800, 38400, 57600, 115200, 128000, 256000}) {
        EXPECT_TRUE(com_.SetBaudRate(rate));
        EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, static_cast<unsigned>(rate));
    }
}

// A driver that cannot do a rate keeps the one it had: the link reports it
// instead of leaving the user at another rate without a word.
TEST_F(LinkTest, RateThePortRefusesIsReportedAndTheLineKeepsItsRate)
{
    InjectedFaults faults;
    faults.refusedRate = 128000;
    ASSERT_TRUE(com_.Open(5));
    EXPECT_FALSE(com_.SetBaudRate(128000));
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 9600u);
    EXPECT_TRUE(com_.SetBaudRate(115200));
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 115200u);
}

TEST_F(LinkTest, OpenFailsAndReleasesThePortWhenTheLineCannotBeSet)
{
    InjectedFaults faults;
    faults.refusedRate = 9600;
    ASSERT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 38400u) << "a new pty's rate";
    EXPECT_FALSE(com_.Open(5));
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 38400u);
    EXPECT_EQ(com_.SendLine("AT"), 0u);
    faults.refusedRate = 0;
    EXPECT_TRUE(com_.Open(5));
}

TEST_F(LinkTest, OpenWhileOpenFailsAndLeavesTheRateAlone)
{
    ASSERT_TRUE(com_.Open(5));
    com_.SetBaudRate(115200);
    EXPECT_FALSE(com_.Open(5));
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 115200u);
    EXPECT_EQ(com_.SendLine("still open"), 11u);
}

TEST_F(LinkTest, CloseTwiceIsHarmlessAndReleasesThePort)
{
    ASSERT_TRUE(com_.Open(5));
    com_.Close();
    com_.Close();
    TCom other;
    EXPECT_TRUE(other.Open(5));
}

TEST_F(LinkTest, BusyPortCannotBeOpenedUntilReleased)
{
    TCom other;
    ASSERT_TRUE(com_.Open(5));
    EXPECT_FALSE(other.Open(5));
    com_.Close();
    EXPECT_TRUE(other.Open(5));
}

TEST_F(LinkTest, PortWithoutDeviceFails)
{
    PtyDevice dangling{7};
    dangling.Vanish();
    // A new pty takes the lowest free number, very likely the one that vanished, as any other
    // test's pty running beside this one may.
    const sim::PseudoTerminal successor;
    for (unsigned char port : {0, 7, 200}) {
        EXPECT_FALSE(com_.Open(port)) << int(port);
        EXPECT_EQ(com_.SendLine("x"), 0u);
    }
}

TEST_F(LinkTest, LeftoversAreDeliveredFirstAfterCloseAndOpen)
{
    ASSERT_TRUE(com_.Open(5));
    device_.Write("AB");
    ASSERT_TRUE(PumpUntil([&] { return com_.Received.Size() == 2; }));
    com_.Close();
    ASSERT_TRUE(com_.Open(5));
    device_.Write("C\r");
    ASSERT_TRUE(PumpUntil([&] { return !receiver_.texts.empty(); }));
    EXPECT_EQ(receiver_.texts, std::vector<ByteString>{"ABC"});
}

// A read the driver completed, and bytes it queued, before the user's
// Disconnect: no tick has collected them, yet they are the device's reply
// and come out, in order, after the next Connect.
TEST_F(LinkTest, BytesTakenOffTheLineBeforeCloseAreDeliveredAfterOpen)
{
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(5));
    ByteString burst(3000, '\0');
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<char>(i * 7);
    device_.Write(burst);
    std::this_thread::sleep_for(200ms);
    com_.Close();
    EXPECT_EQ(com_.Received.Size(), burst.size());
    ASSERT_TRUE(com_.Open(5));
    device_.Write("tail");
    ASSERT_TRUE(PumpUntil([&] { return receiver_.Joined().size() >= burst.size() + 4; }));
    EXPECT_TRUE(receiver_.Joined() == burst + "tail");
}

// The reply that comes as the user clicks Disconnect: the read that takes it
// ends on its own, 5 ms after its last byte, and nothing is cancelled away.
TEST_F(LinkTest, BurstArrivingAsTheUserDisconnectsIsKept)
{
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(5));
    for (const ByteString burst : {"OK\r\n", "second reply\r\n"}) {
        device_.Write(burst);
        com_.Close();
        EXPECT_EQ(ByteString(com_.Received.View()), burst);
        ASSERT_TRUE(com_.Open(5));
        ASSERT_TRUE(PumpUntil([&] { return com_.Received.Empty(); }));
    }
    EXPECT_EQ(receiver_.Joined(), "OK\r\nsecond reply\r\n");
}

// Once the device is gone the link stops reading without a word and without
// spinning; the user's Disconnect releases it and a new device works.
TEST_F(LinkTest, DeviceVanishingMidReadThenReconnect)
{
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(5));
    device_.Write("before");
    ASSERT_TRUE(PumpUntil([&] { return receiver_.Joined() == "before"; }));
    device_.Vanish();
    PumpFor(200ms);
    const double cpuBefore = ProcessCpuSeconds();
    PumpFor(500ms);
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.25) << "the link or the layer spins after a hang-up";
    EXPECT_EQ(com_.SendLine("gone"), 0u);
    com_.Close();

    PtyDevice replacement{5};
    ASSERT_TRUE(com_.Open(5));
    replacement.Write("after");
    ASSERT_TRUE(PumpUntil([&] { return receiver_.Joined() == "beforeafter"; }));
}

// A device that never takes the bytes: SendLine gives up within its bound
// (the bytes' time on the line plus a second) and counts what went out.
TEST_F(LinkTest, BlockedWriteReturnsWithinItsBound)
{
    ASSERT_TRUE(com_.Open(5));
    com_.SetBaudRate(256000);
    const ByteString line(64 * 1024, 'x');
    const auto start = std::chrono::steady_clock::now();
    const DWORD written = com_.SendLine(line);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, line.size() + 1);
    EXPECT_LT(took, 30s);
    EXPECT_EQ(device_.Read(written, 10s), ByteString(written, 'x'));
    EXPECT_EQ(com_.SendLine("AT"), 3u);
}

// The write has no event, so its wait is on the port, which other I/O can
// signal first: a wait that ends early with the write still going must not
// cut the line short. The device takes the line a few bytes at a time.
TEST_F(LinkTest, WaitEndingBeforeTheWriteIsDoneDoesNotCutTheLineShort)
{
    InjectedFaults faults;
    ASSERT_TRUE(com_.Open(5));
    faults.shortWrites = true;
    faults.earlyWakes = 3;
    const ByteString line(300, 'x');
    EXPECT_EQ(com_.SendLine(line), line.size() + 1);
    EXPECT_EQ(faults.earlyWakes, 0) << "the waits were to end early";
    EXPECT_EQ(device_.Read(line.size() + 1, 10s), line + "\r");
}

TEST_F(LinkTest, TenMegabytesArriveInOrderByteForByte)
{
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(5));
    com_.SetBaudRate(256000);
    const ByteString sent = RandomBytes(10 * 1024 * 1024, 99);
    std::thread writer([&] { device_.Write(sent); });
    const bool complete = PumpUntil([&] { return receiver_.Received() >= sent.size(); }, 120s);
    writer.join();
    ASSERT_TRUE(complete) << receiver_.Received() << " of " << sent.size() << " bytes";
    EXPECT_TRUE(receiver_.Joined() == sent) << "the bytes delivered differ from the bytes sent";
}

// An accumulator that cannot grow for want of memory hands over what it
// holds instead, and the read whose bytes found no room waits for the next
// tick: the flood arrives in pieces no larger than memory allows, and whole.
// The flood fits in the port's input queue, so that the device is never held
// back for good should the link stop reading.
TEST_F(LinkTest, AFloodThatOutgrowsMemoryArrivesWholeInPieces)
{
    constexpr std::size_t Refused = 256 * 1024;
    com_.LineMode = false;
    ASSERT_TRUE(com_.Open(5));
    const ByteString sent = RandomBytes(1000 * 1000, 7);
    bool complete = false;
    {
        const ScarceMemory scarce(Refused);
        std::thread writer([&] { device_.Write(sent); });
        complete = PumpUntil([&] { return receiver_.Received() >= sent.size(); }, 30s);
        writer.join();
        EXPECT_GT(scarce.Refused(), 0u);
    }
    ASSERT_TRUE(complete) << receiver_.Received() << " of " << sent.size() << " bytes";
    EXPECT_GT(receiver_.texts.size(), 2u);
    for (const ByteString& text : receiver_.texts)
        EXPECT_LT(text.size(), Refused);
    EXPECT_TRUE(receiver_.Joined() == sent) << "the bytes delivered differ from the bytes sent";
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
