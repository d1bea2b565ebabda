// The terminal against a pseudo-terminal device: typed lines, replies, connecting and its errors.
#include <chrono>
#include <vector>

#include <QTest>

#include "MainFormFixture.h"
#include "ModalBox.h"
#include "RowName.h"

namespace {

using namespace std::chrono_literals;

// Runs the real window against the pseudo-terminal: key events and button clicks go in, and the
// tests compare the bytes that reach the device with the lines and colors in the log. Table rows
// feed SendTest, ReceiveTest and PortTextTest, while the single tests follow sequences such as
// disconnecting and connecting again. The window starts disconnected, so a test that expects bytes
// on the wire has to click the button first. Where a click may bring up a message box, the
// ModalBoxCloser has to exist before it, as a modal box holds up the click until it is closed.
struct SendCase {
    const char* name;
    ByteString keys;
    // False leaves the button unclicked: the line must still show in the log while the wire stays
    // empty.
    bool connected;
    std::vector<ByteString> lines;
    ByteString wire;
    // The last line sent, which stays in the input line wholly selected.
    ByteString inputLine;
};

class SendTest : public MainFormTest, public testing::WithParamInterface<SendCase> {};

TEST_P(SendTest, EachEnterShowsTheLineInBlueAndSendsItWithCarriageReturn)
{
    const SendCase& c = GetParam();
    if (c.connected)
        ClickButton();
    Type(c.keys);
    // Read asks for the expected number of bytes and Drain collects what else comes in the next
    // 100 ms, so a byte too many fails as surely as one too few. For a row with an empty wire, it
    // is Drain that would catch a line sent while disconnected.
    ByteString wire = device_.Read(c.wire.size(), 5s);
    wire += device_.Drain(100ms);
    EXPECT_EQ(wire, c.wire);
    // Fatal on a mismatch, because the loop below uses the indexes of c.lines to read the log.
    ASSERT_EQ(MainForm->MainRich->Lines()->Count(), static_cast<int>(c.lines.size()));
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(MainForm->MainRich->Lines()->Strings(static_cast<int>(i)), c.lines[i]);
        EXPECT_EQ(LineColor(*MainForm->MainRich, static_cast<int>(i)), clBlue) << "line " << i;
    }
    EXPECT_EQ(MainForm->LineEdit->Text(), c.inputLine);
    // A selection from 0 over the full length lets the next key replace the sent line: after
    // "AT\r", typing "ATI" leaves "ATI" and not "ATATI". For an empty line both numbers are 0.
    EXPECT_EQ(MainForm->LineEdit->SelStart(), 0);
    EXPECT_EQ(MainForm->LineEdit->SelLength(), static_cast<int>(c.inputLine.size()));
    EXPECT_TRUE(MainForm->LineEdit->Focused());
}

// In the last row E9 is above 127, so it is shown in hex, yet it must leave as that single byte
// and not as the two bytes UTF-8 would need.
INSTANTIATE_TEST_SUITE_P(
    Lines, SendTest,
    testing::Values(SendCase{"TypedLine", "AT\r", true, {"AT"}, "AT\r", "AT"},
                    SendCase{"EmptyLineSendsALoneCarriageReturn", "\r", true, {""}, "\r", ""},
                    SendCase{"EnterTwiceSendsTheLineTwice", "AT\r\r", true, {"AT", "AT"}, "AT\rAT\r", "AT"},
                    SendCase{"NextLineTypedReplacesTheSentOne", "AT\rATI\rHELLO\r", true, {"AT", "ATI", "HELLO"},
                             "AT\rATI\rHELLO\r", "HELLO"},
                    SendCase{"DisconnectedShowsButSendsNothing", "AT\r", false, {"AT"}, "", "AT"},
                    SendCase{"Latin1ShownInHexSentAsOneByte", "\xE9\r", true, {"E9 "}, "\xE9\r", "\xE9"}),
    RowName());

struct ReceiveCase {
    const char* name;
    ByteString sent;
    ByteString shown;
};

class ReceiveTest : public MainFormTest, public testing::WithParamInterface<ReceiveCase> {};

TEST_P(ReceiveTest, WhatTheDeviceSendsBecomesOneBlackLine)
{
    ClickButton();
    device_.Write(GetParam().sent);
    ASSERT_TRUE(PumpUntil([] { return LogLines() >= 1; }));
    // The wait above ends with the first line. This further time lets a reply wrongly split in two
    // show its second line, which the count of 1 then rejects.
    PumpFor(300ms);
    ASSERT_EQ(MainForm->MainRich->Lines()->Count(), 1);
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(0), GetParam().shown);
    EXPECT_EQ(LineColor(*MainForm->MainRich, 0), clBlack);
    EXPECT_TRUE(MainForm->LineEdit->Focused());
}

INSTANTIATE_TEST_SUITE_P(Replies, ReceiveTest,
                         testing::Values(ReceiveCase{"ReplyWithLineEndShownInHex", "OK\r\n", "4F 4B 0D 0A "},
                                         ReceiveCase{"PrintableTextThenSilenceShownAsIs", "Hello", "Hello"}),
                         RowName());

TEST_F(MainFormTest, SentAndReceivedLinesKeepTheirOwnColors)
{
    ClickButton();
    Type("AT\r");
    ASSERT_EQ(device_.Read(3), "AT\r");
    device_.Write("OK\r\n");
    ASSERT_TRUE(PumpUntil([] { return LogLines() >= 2; }));
    Type("\r");
    ASSERT_EQ(MainForm->MainRich->Lines()->Count(), 3);
    EXPECT_EQ(LineColor(*MainForm->MainRich, 0), clBlue);
    EXPECT_EQ(LineColor(*MainForm->MainRich, 1), clBlack);
    EXPECT_EQ(LineColor(*MainForm->MainRich, 2), clBlue);
}

TEST_F(MainFormTest, ButtonTogglesAndDisconnectReleasesThePort)
{
    ClickButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    ClickButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    Type("AT\r");
    // The line typed while disconnected must not reach the device, now or when the port is opened
    // again: the Read below would then find more than one "AT\r" waiting.
    EXPECT_EQ(device_.Drain(200ms), "");
    ClickButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    // "AT" stayed in the input line while disconnected, so Enter alone is enough to send it on the
    // new connection.
    Type("\r");
    EXPECT_EQ(device_.Read(3), "AT\r");
}

TEST_F(MainFormTest, PortNumberUsesItsLowEightBits)
{
    // 261 is 256 + 5, so its low eight bits give 5, the port of the fixture's device.
    MainForm->PortEdit->SetText("261");
    ClickButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    Type("AT\r");
    EXPECT_EQ(device_.Read(3), "AT\r");
}

TEST_F(MainFormTest, PortTextThatIsNoNumberIsReportedAndChangesNothing)
{
    MainForm->PortEdit->SetText("abc");
    ModalBoxCloser closer;
    ClickButton();
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, "'abc' is not a valid integer value");
    EXPECT_EQ(closer.caption, "comline");
    EXPECT_EQ(closer.buttonCount, 1);
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    EXPECT_EQ(MainForm->MainRich->Lines()->Count(), 0);
    Type("AT\r");
    EXPECT_EQ(device_.Drain(200ms), "");
    // Correcting the field must be enough to connect, so the failed attempt may leave nothing
    // behind that blocks the next one.
    MainForm->PortEdit->SetText("5");
    ClickButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
}

TEST_F(MainFormTest, PortThatCannotBeOpenedShowsTheComError)
{
    // The fixture puts its device on port 5 only, so 7 is a valid number with nothing to open.
    MainForm->PortEdit->SetText("7");
    ModalBoxCloser closer;
    ClickButton();
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, "Could not connect. Please check your Com port settings.");
    EXPECT_EQ(closer.caption, "Com Error");
    EXPECT_EQ(closer.buttonCount, 1);
    EXPECT_EQ(closer.buttonText, "OK");
    EXPECT_EQ(closer.icon, QMessageBox::NoIcon);
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    EXPECT_EQ(MainForm->MainRich->Lines()->Count(), 0);
}

TEST_F(MainFormTest, ChosenRateIsSetAfterConnecting)
{
    ClickButton();
    // The rate list has not been touched yet, so 9600 is what the window starts with.
    EXPECT_EQ(ReadDeviceLine(device_.MasterFd()).baudRate, 9600u);
    ClickButton();
    // The rate is chosen while disconnected and must be picked up by the next connect. Item 6 is
    // 115200.
    MainForm->BaudCombo->SetItemIndex(6);
    ClickButton();
    DeviceLine line = ReadDeviceLine(device_.MasterFd());
    EXPECT_EQ(line.baudRate, 115200u);
    EXPECT_EQ(line.dataBits, 8u);
    EXPECT_FALSE(line.parity);
    EXPECT_FALSE(line.twoStopBits);
}

}

namespace {

enum class PortOutcome { OpensPort5, ComError, NotANumber };

struct PortTextCase {
    const char* name;
    ByteString text;
    PortOutcome outcome;
};

class PortTextTest : public MainFormTest, public testing::WithParamInterface<PortTextCase> {};

// Whatever is typed into the port field, the user gets the conversion's
// error, the "Com Error" box for a port that is not there, or port 5 (the
// only one with a device) opened through the number's low 8 bits.
TEST_P(PortTextTest, GivesANumberAndItsPortOrTheConversionError)
{
    const PortTextCase& c = GetParam();
    MainForm->PortEdit->SetText(c.text);
    // Made for the rows that should connect too: an unexpected box is then recorded in
    // closer.seen.
    ModalBoxCloser closer;
    ClickButton();
    switch (c.outcome) {
    case PortOutcome::OpensPort5:
        EXPECT_FALSE(closer.seen);
        EXPECT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
        Type("AT\r");
        EXPECT_EQ(device_.Read(3), "AT\r");
        break;
    case PortOutcome::ComError:
        ASSERT_TRUE(closer.seen);
        EXPECT_EQ(closer.caption, "Com Error");
        EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
        break;
    case PortOutcome::NotANumber:
        ASSERT_TRUE(closer.seen);
        // The text is held as single bytes, so it is decoded as Latin-1. Read as UTF-8, the lone
        // E9 of the last row would be an invalid sequence and the comparison would fail.
        EXPECT_EQ(closer.text, QString::fromLatin1("'" + c.text + "' is not a valid integer value"));
        EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
        break;
    }
    // Only the OpensPort5 branch types a line, so a log line for any other outcome would come from
    // the failed connect itself.
    EXPECT_EQ(MainForm->MainRich->Lines()->Count(), c.outcome == PortOutcome::OpensPort5 ? 1 : 0);
}

// The low byte decides the port: -5 gives 256 - 5 = 251, 2147483647 ends in FF and gives 255, and
// 256 gives 0, none of which has a device. 2147483648 is one past the largest int and must be
// refused, not wrapped. A space is accepted before the number but not after it.
INSTANTIATE_TEST_SUITE_P(
    PortField, PortTextTest,
    testing::Values(PortTextCase{"Empty", "", PortOutcome::NotANumber},
                    PortTextCase{"Space", " ", PortOutcome::NotANumber},
                    PortTextCase{"Five", "5", PortOutcome::OpensPort5},
                    PortTextCase{"LeadingSpace", " 5", PortOutcome::OpensPort5},
                    PortTextCase{"TrailingSpace", "5 ", PortOutcome::NotANumber},
                    PortTextCase{"PlusSign", "+5", PortOutcome::OpensPort5},
                    PortTextCase{"MinusFiveIsPort251", "-5", PortOutcome::ComError},
                    PortTextCase{"LeadingZero", "05", PortOutcome::OpensPort5},
                    PortTextCase{"HexWithZeroX", "0x05", PortOutcome::OpensPort5},
                    PortTextCase{"HexWithDollar", "$05", PortOutcome::OpensPort5},
                    PortTextCase{"TrailingLetter", "5a", PortOutcome::NotANumber},
                    PortTextCase{"Letters", "abc", PortOutcome::NotANumber},
                    PortTextCase{"LargestIntIsPort255", "2147483647", PortOutcome::ComError},
                    PortTextCase{"PastLargestInt", "2147483648", PortOutcome::NotANumber},
                    PortTextCase{"TwentyDigits", "99999999999999999999", PortOutcome::NotANumber},
                    PortTextCase{"Port261IsPort5", "261", PortOutcome::OpensPort5},
                    PortTextCase{"Port256IsPort0", "256", PortOutcome::ComError},
                    PortTextCase{"Zero", "0", PortOutcome::ComError},
                    PortTextCase{"Latin1Letter", "\xE9", PortOutcome::NotANumber}),
    RowName());

}  // namespace
