// What the user sees when the serial line misbehaves under the window: faults injected below the serial layer.
#include <cerrno>
#include <chrono>

#include <QElapsedTimer>
#include <QTest>

#include "FaultInjection.h"
#include "MainFormFixture.h"
#include "ModalBox.h"
#include "RowName.h"
#include "ScarceMemory.h"

namespace {

using namespace std::chrono_literals;

// Each case first receives a reply the user has seen, then suffers its fault;
// that reply must still be in the log afterwards, and the window must still
// answer: a typed line shows, and Disconnect works.
class FaultTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        InjectFaults(faults_);
    }

    void TearDown() override
    {
        StopInjectingFaults();
        MainFormTest::TearDown();
    }

    void ConnectAndReceiveFirstReply()
    {
        ClickButton();
        ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
        device_.Write("OK\r\n");
        ASSERT_TRUE(PumpUntil([] { return LogLines() >= 1; }));
    }

    void ExpectFirstReplyKeptAndWindowAnswering()
    {
        EXPECT_EQ(MainForm->MainRich->Lines()->Strings(0), "4F 4B 0D 0A ");
        const int lines = MainForm->MainRich->Lines()->Count();
        MainForm->LineEdit->SetText("still here");
        Type("\r");
        EXPECT_EQ(MainForm->MainRich->Lines()->Count(), lines + 1);
        ClickButton();
        EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    }

    Faults faults_;
};

TEST_F(FaultTest, InterruptedCallsAreNeverSeen)
{
    faults_.interrupting = true;
    ConnectAndReceiveFirstReply();
    Type("AT\r");
    EXPECT_EQ(device_.Read(3), "AT\r");
    device_.Write("Hello");
    ASSERT_TRUE(PumpUntil([] { return LogLines() >= 3; }));
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(2), "Hello");
    ExpectFirstReplyKeptAndWindowAnswering();
}

TEST_F(FaultTest, ShortWritesAndRefusedWritesStillSendTheWholeLine)
{
    ConnectAndReceiveFirstReply();
    faults_.shortWrites = true;
    const ByteString line(2000, 'w');
    MainForm->LineEdit->SetText(line);
    Type("\r");
    EXPECT_EQ(device_.Read(line.size() + 1), line + "\r");
    ExpectFirstReplyKeptAndWindowAnswering();
}

TEST_F(FaultTest, EmptyReadsLoseNothing)
{
    faults_.zeroByteReads = true;
    ConnectAndReceiveFirstReply();
    device_.Write("Hello");
    ASSERT_TRUE(PumpUntil([] { return LogLines() >= 2; }));
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(1), "Hello");
    ExpectFirstReplyKeptAndWindowAnswering();
}

// The line fails under the link (EIO: an adapter pulled out): reading stops
// without a word, and the window goes on.
TEST_F(FaultTest, ReadFailingWithEioStopsReadingQuietly)
{
    ConnectAndReceiveFirstReply();
    faults_.readFails = true;
    device_.Write("lost");
    PumpFor(300ms);
    EXPECT_EQ(MainForm->MainRich->Lines()->Count(), 1);
    ExpectFirstReplyKeptAndWindowAnswering();
}

TEST_F(FaultTest, DeviceVanishingStopsReadingQuietly)
{
    ConnectAndReceiveFirstReply();
    device_.Vanish();
    PumpFor(300ms);
    ExpectFirstReplyKeptAndWindowAnswering();
}

// A device that never takes a byte: Enter comes back within the write's
// bound (its time at the rate plus a second), and the window answers again.
TEST_F(FaultTest, WriteThatNeverProgressesReturnsWithinItsBound)
{
    ConnectAndReceiveFirstReply();
    faults_.writeStalls = true;
    QElapsedTimer enter;
    enter.start();
    Type("AT\r");
    EXPECT_LT(enter.elapsed(), 10000);
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(1), "AT");
    faults_.writeStalls = false;
    ExpectFirstReplyKeptAndWindowAnswering();
}

// A port that does not take the chosen rate: the same box as a port that
// cannot be opened, and the port released, never left at another rate.
TEST_F(FaultTest, RateThePortRefusesShowsTheComErrorBoxAndStaysDisconnected)
{
    faults_.refusedRate = 115200;
    MainForm->BaudCombo->SetItemIndex(6);
    ASSERT_EQ(MainForm->BaudCombo->Text(), "115200");
    ModalBoxCloser closer;
    ClickButton();
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.caption, "Com Error");
    EXPECT_EQ(closer.text, "Could not connect. Please check your Com port settings.");
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    EXPECT_EQ(ComLink->SendLine("AT"), 0u);
    faults_.refusedRate = 0;
    ClickButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 115200u);
}

struct OpenFaultCase {
    const char* name;
    int error;
};

class OpenFaultTest : public FaultTest, public testing::WithParamInterface<OpenFaultCase> {};

TEST_P(OpenFaultTest, ShowsTheComErrorBoxAndStaysDisconnected)
{
    faults_.openErrno = GetParam().error;
    ModalBoxCloser closer;
    ClickButton();
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.caption, "Com Error");
    EXPECT_EQ(closer.text, "Could not connect. Please check your Com port settings.");
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    faults_.openErrno = 0;
    ClickButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
}

INSTANTIATE_TEST_SUITE_P(Errors, OpenFaultTest,
                         testing::Values(OpenFaultCase{"NoSuchDevice", ENOENT}, OpenFaultCase{"NoAccess", EACCES},
                                         OpenFaultCase{"Busy", EBUSY}),
                         RowName());

// A flood whose shown form memory cannot hold is not dropped without a word:
// one box says how many bytes could not be shown, the link lets them go, and
// the next text from the device shows as ever.
TEST_F(MainFormTest, ATextMemoryCannotShowIsNamedInOneBoxAndLetGo)
{
    const ByteString flood(1 << 20, '\x01');
    ComLink->AppendReceived(flood.data(), flood.size());
    ModalBoxCloser closer;
    {
        const ScarceMemory scarce(2 << 20);
        ComLink->DeliverReceived();
        EXPECT_GT(scarce.Refused(), 0u);
    }
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, "Not enough memory to show the 1048576 bytes just received from the device; they are "
                           "not in the log.");
    EXPECT_EQ(closer.caption, "comline");
    EXPECT_EQ(LogLines(), 0);
    EXPECT_TRUE(ComLink->Received.Empty());

    ComLink->AppendReceived("Hello", 5);
    ComLink->DeliverReceived();
    ASSERT_EQ(LogLines(), 1);
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(0), "Hello");
}

// A flood whose shown form does not fit in memory: the box says so, and the
// window holds nothing of it afterwards.
TEST_F(MainFormTest, AFloodThatCannotBeShownLeavesNothingHeld)
{
    constexpr std::size_t Megabyte = std::size_t{1} << 20;
    const ByteString flood(Megabyte, '\x01');
    const std::size_t held = AllocatedBytes();
    ComLink->AppendReceived(flood.data(), flood.size());
    ComLink->AppendReceived(flood.data(), flood.size());
    ComLink->AppendReceived(flood.data(), flood.size());
    ModalBoxCloser closer;
    {
        const ScarceMemory scarce(8 * Megabyte);
        ComLink->DeliverReceived();
        EXPECT_GT(scarce.Refused(), 0u);
    }
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(LogLines(), 0);
    EXPECT_EQ(ComLink->Received.Capacity(), ByteQueue().Capacity());
    EXPECT_LE(AllocatedBytes() - held, Megabyte);
}

}  // namespace
