// The terminal window over native controls under Windows: COM5 is the window's port, COM6 the device across a null-modem pair.
#include "MainUnit.h"

#include <gtest/gtest.h>

#include "Com.h"
#include "NativeWindow.h"
#include "NullModemDevice.h"
#include "Win32Access.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned DevicePort = 6;

class NativeWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(device.IsOpen()) << "no COM6: scripts/windows-test.sh links a null-modem pair as COM5 and COM6";
        MainForm = new TMainForm(nullptr);
        MainForm->AfterConstruction();
        MainForm->Show();
        PumpFor(50ms);
    }

    // The program never frees these; each test must, so that no link of an
    // earlier test keeps polling.
    void TearDown() override
    {
        delete ComLink;
        ComLink = nullptr;
        delete MainForm;
        MainForm = nullptr;
    }

    static HWND Window(const TControl* control) { return WindowOf(*control); }

    static void EnterLine(const ByteString& text)
    {
        HWND edit = Window(MainForm->LineEdit);
        SetWindowTextA(edit, "");
        TypeCharacters(edit, text);
        PressKey(edit, VK_RETURN);
        const int lines = MainForm->MainRich->Lines()->Count();
        ASSERT_TRUE(PumpUntil([&] { return MainForm->MainRich->Lines()->Count() > lines; }));
    }

    static void ClickConnectButton()
    {
        SendMessageA(Window(MainForm->ConnectButton), BM_CLICK, 0, 0);
        PumpFor(50ms);
    }

    // The colour the log gives a line, read as the window's own code reads it.
    static TColor LineColor(int line)
    {
        TRichEdit& log = *MainForm->MainRich;
        int start = 0;
        for (int i = 0; i < line; ++i)
            start += static_cast<int>(log.Lines()->Strings(i).size()) + 1;
        log.SetSelStart(start);
        log.SetSelLength(1);
        return log.SelAttributes()->Color();
    }

    NullModemDevice device{DevicePort};
};

TEST_F(NativeWindowTest, OpensAsDesignedWithTheFocusInTheInputLine)
{
    EXPECT_EQ(MainForm->PortEdit->Text(), "5");
    EXPECT_EQ(MainForm->BaudCombo->ItemIndex(), 0);
    EXPECT_EQ(MainForm->BaudCombo->Text(), "9600");
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    EXPECT_EQ(MainForm->Label1->Caption(), "Com:");
    EXPECT_EQ(MainForm->MainRich->Lines()->Count(), 0);
    EXPECT_EQ(GetFocus(), Window(MainForm->LineEdit));
    RECT client{};
    GetClientRect(Window(MainForm), &client);
    EXPECT_EQ(client.right, 1171);
    EXPECT_EQ(client.bottom, 331);
}

TEST_F(NativeWindowTest, TabWalksTheControlsInTabOrder)
{
    const TWinControl* order[] = {MainForm->LineEdit, MainForm->MainRich, MainForm->PortEdit, MainForm->BaudCombo,
                                  MainForm->ConnectButton, MainForm->LineEdit};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        ASSERT_EQ(GetFocus(), Window(order[i])) << i;
        PressKey(GetFocus(), VK_TAB);
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Window(order[i + 1]); })) << i;
    }
}

TEST_F(NativeWindowTest, ResizingKeepsTheButtonTopRightAndTheInputLineAtTheBottom)
{
    RECT outer{};
    GetWindowRect(Window(MainForm), &outer);
    SetWindowPos(Window(MainForm), nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top + 50,
                 SWP_NOMOVE | SWP_NOZORDER);
    PumpFor(50ms);
    EXPECT_EQ(MainForm->ConnectButton->Left(), 1150);
    EXPECT_EQ(MainForm->LineEdit->Top(), 352);
    EXPECT_EQ(MainForm->LineEdit->Width(), 1254);
    EXPECT_EQ(MainForm->MainRich->Height(), 305);
}

TEST_F(NativeWindowTest, EnterWhileDisconnectedShowsTheLineInBlueAndSendsNothing)
{
    EnterLine("AT");
    ASSERT_EQ(MainForm->MainRich->Lines()->Count(), 1);
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(0), "AT");
    EXPECT_EQ(LineColor(0), clBlue);
    EXPECT_EQ(MainForm->LineEdit->Text(), "AT");
    EXPECT_EQ(device.Read(1, 200ms), "");
}

TEST_F(NativeWindowTest, ConnectedLinesGoToTheDeviceAndItsReplyShowsInBlack)
{
    ClickConnectButton();
    ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    EnterLine("AT");
    EXPECT_EQ(device.Read(3, 5s), "AT\r");
    device.Write("OK\r\n");
    ASSERT_TRUE(PumpUntil([] { return MainForm->MainRich->Lines()->Count() == 2; }));
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(1), "4F 4B 0D 0A ");
    EXPECT_EQ(LineColor(0), clBlue);
    EXPECT_EQ(LineColor(1), clBlack);
    EXPECT_EQ(GetFocus(), Window(MainForm->LineEdit));
}

TEST_F(NativeWindowTest, DisconnectStopsSendingAndTurnsTheButtonBack)
{
    ClickConnectButton();
    ClickConnectButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    EnterLine("AT");
    EXPECT_EQ(device.Read(1, 200ms), "");
}

TEST_F(NativeWindowTest, PortNumberUsesItsLowEightBits)
{
    SetWindowTextA(Window(MainForm->PortEdit), "261");
    ClickConnectButton();
    ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    EnterLine("HELLO");
    EXPECT_EQ(device.Read(6, 5s), "HELLO\r");
}

TEST_F(NativeWindowTest, ChosenBaudRateIsSetOnThePort)
{
    SendMessageA(Window(MainForm->BaudCombo), CB_SETCURSEL, 6, 0);
    ClickConnectButton();
    ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    ClickConnectButton();
    EXPECT_EQ(PortState(5).BaudRate, 115200u);
}

TEST_F(NativeWindowTest, FailuresAreShownInModalBoxes)
{
    struct Case {
        const char* port;
        const char* caption;
        const char* text;
    };
    for (const Case& c : {Case{"9", "Com Error", "Could not connect. Please check your Com port settings."},
                          Case{"abc", "comline", "'abc' is not a valid integer value"}}) {
        SetWindowTextA(Window(MainForm->PortEdit), c.port);
        ModalBoxCloser closer(c.caption);
        SendMessageA(Window(MainForm->ConnectButton), BM_CLICK, 0, 0);
        EXPECT_TRUE(closer.Closed()) << c.port;
        EXPECT_EQ(closer.Text(), c.text) << c.port;
        EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect") << c.port;
    }
}

TEST_F(NativeWindowTest, LogTakesTypingSelectsAllAndCopies)
{
    EnterLine("AT");
    HWND log = Window(MainForm->MainRich);
    SetFocus(log);
    MainForm->MainRich->SetSelStart(2);
    TypeCharacters(log, "\rok\b");
    PumpFor(50ms);
    ASSERT_EQ(MainForm->MainRich->Lines()->Count(), 2);
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(1), "o");
    TypeCharacters(log, "\x01\x03");
    PumpFor(50ms);
    EXPECT_EQ(MainForm->MainRich->SelLength(), MainForm->MainRich->GetTextLen());
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "AT\r\no");
    GlobalUnlock(data);
    CloseClipboard();
}

} // namespace
