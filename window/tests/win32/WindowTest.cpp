// The terminal window over native controls under Windows: COM5 is the window's port, COM6 the device across a null-modem pair.
#include "MainUnit.h"

#include <oleacc.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Com.h"
#include "EnterKeys.h"
#include "LineColor.h"
#include "NativeWindow.h"
#include "NullModemDevice.h"
#include "RowName.h"
#include "Win32Access.h"

namespace {

using namespace std::chrono_literals;

constexpr unsigned DevicePort = 6;

// Each test gets its own fixture object, form and device end. gtest builds device_ before SetUp
// and destroys it after TearDown, so the far end of the pair outlives the window's link.
class NativeWindowTest : public testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(device_.IsOpen()) << "no COM6: scripts/windows-test.sh links a null-modem pair as COM5 and COM6";
        MainForm = new TMainForm(nullptr);
        MainForm->AfterConstruction();
        MainForm->Show();
        PumpFor(50ms);
    }

    // The program never frees these; each test must, so that no link of an
    // earlier test keeps polling.
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so a test that never connected can pass through
        // here too.
        delete ComLink;
        ComLink = nullptr;
        delete MainForm;
        MainForm = nullptr;
    }

    static HWND Window(const TControl* control) { return WindowOf(*control); }

    // Typed as a user types: after Enter the last line is selected, and
    // typing replaces it.
    static void EnterLine(const ByteString& text)
    {
        HWND edit = Window(MainForm->LineEdit);
        // The characters and the Enter are posted, so they wait in the queue in this order until
        // PumpUntil runs the loop. With empty text the Enter acts on whatever the line already
        // holds.
        TypeCharacters(edit, text);
        PressKey(edit, VK_RETURN);
        // Nothing has been dispatched yet, so this is still the count from before the new line.
        const int lines = MainForm->MainRich->Lines()->Count();
        // A failed assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(PumpUntil([&] { return MainForm->MainRich->Lines()->Count() > lines; }));
    }

    static void ClickConnectButton()
    {
        // BM_CLICK is sent, not posted: the click has been handled when the call returns, and the
        // pump then lets follow-up messages through.
        SendMessageA(Window(MainForm->ConnectButton), BM_CLICK, 0, 0);
        PumpFor(50ms);
    }

    // Connects, and comes back to the input line by Tab as a user would.
    static void ConnectAndTabBack()
    {
        ClickConnectButton();
        ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
        ::SetFocus(Window(MainForm->ConnectButton));
        // The button is last in tab order, so Tab wraps round to the input line.
        PressKey(Window(MainForm->ConnectButton), VK_TAB);
        ASSERT_TRUE(PumpUntil([] { return GetFocus() == Window(MainForm->LineEdit); }));
    }

    // Positions count from 0; a length of 0 means a bare caret at selStart.
    static void ExpectInputLine(const ByteString& text, int selStart, int selLength)
    {
        EXPECT_EQ(MainForm->LineEdit->Text(), text);
        EXPECT_EQ(MainForm->LineEdit->SelStart(), selStart);
        EXPECT_EQ(MainForm->LineEdit->SelLength(), selLength);
    }

    NullModemDevice device_{DevicePort};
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
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    EXPECT_EQ(client.right, 1171);
    EXPECT_EQ(client.bottom, 331);
}

TEST_F(NativeWindowTest, TabWalksTheControlsInTabOrder)
{
    // The first control is repeated at the end to check the wrap: six entries make five Tab
    // presses.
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
    // The frame keeps its thickness, so the client area grows from 1171 by 331 to 1271 by 381; the
    // figures expected below are positions and sizes within that.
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
    EXPECT_EQ(LineColor(*MainForm->MainRich, 0), clBlue);
    EXPECT_EQ(MainForm->LineEdit->Text(), "AT");
    // No byte is due, so the wait is 200 ms instead of the 5 s given where an answer is expected.
    EXPECT_EQ(device_.Read(1, 200ms), "");
}

TEST_F(NativeWindowTest, ConnectedLinesGoToTheDeviceAndItsReplyShowsInBlack)
{
    ClickConnectButton();
    ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    EnterLine("AT");
    // Three bytes: the two typed characters and a lone carriage return, with no line feed.
    EXPECT_EQ(device_.Read(3, 5s), "AT\r");
    device_.Write("OK\r\n");
    ASSERT_TRUE(PumpUntil([] { return MainForm->MainRich->Lines()->Count() == 2; }));
    // Received bytes show as two hex digits and a space each, the last one included. The reply's
    // own CR and LF are printed as 0D and 0A and do not break the log line.
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(1), "4F 4B 0D 0A ");
    EXPECT_EQ(LineColor(*MainForm->MainRich, 0), clBlue);
    EXPECT_EQ(LineColor(*MainForm->MainRich, 1), clBlack);
    EXPECT_EQ(GetFocus(), Window(MainForm->LineEdit));
}

TEST_F(NativeWindowTest, DisconnectStopsSendingAndTurnsTheButtonBack)
{
    ClickConnectButton();
    ClickConnectButton();
    EXPECT_EQ(MainForm->ConnectButton->Caption(), "Connect");
    EnterLine("AT");
    EXPECT_EQ(device_.Read(1, 200ms), "");
}

TEST_F(NativeWindowTest, PortNumberUsesItsLowEightBits)
{
    // 261 is 256 + 5, so the low eight bits give port 5 and the line must come out at the device
    // on COM6.
    SetWindowTextA(Window(MainForm->PortEdit), "261");
    ClickConnectButton();
    ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    EnterLine("HELLO");
    EXPECT_EQ(device_.Read(6, 5s), "HELLO\r");
}

TEST_F(NativeWindowTest, ChosenBaudRateIsSetOnThePort)
{
    // CB_SETCURSEL sends the parent no selection-change notification, so the window has to take
    // the rate from the combo itself when it connects.
    SendMessageA(Window(MainForm->BaudCombo), CB_SETCURSEL, 6, 0);
    ClickConnectButton();
    ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    // This click disconnects, so the state read next is what the window left on the port.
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
    // The first port is a proper number that cannot be connected to; the second already fails when
    // the text is turned into a number.
    for (const Case& c : {Case{"9", "Com Error", "Could not connect. Please check your Com port settings."},
                          Case{"abc", "comline", "'abc' is not a valid integer value"}}) {
        SetWindowTextA(Window(MainForm->PortEdit), c.port);
        // The closer must exist before the click, because the sent click does not return while a
        // box is open; the closer's timer runs inside the box's loop. It lives for one pass, so
        // the next pass can register its own.
        ModalBoxCloser closer(c.caption);
        SendMessageA(Window(MainForm->ConnectButton), BM_CLICK, 0, 0);
        // If no box opened, the click simply returns and this reports it.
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
    // The caret goes behind the two characters of "AT". The typing then breaks the line, adds "ok"
    // and takes the k back with a backspace, leaving "o" as the second line.
    MainForm->MainRich->SetSelStart(2);
    TypeCharacters(log, "\rok\b");
    PumpFor(50ms);
    ASSERT_EQ(MainForm->MainRich->Lines()->Count(), 2);
    EXPECT_EQ(MainForm->MainRich->Lines()->Strings(1), "o");
    // These are the characters that Ctrl+A and Ctrl+C produce: select all, then copy.
    TypeCharacters(log, "\x01\x03");
    PumpFor(50ms);
    EXPECT_EQ(MainForm->MainRich->SelLength(), MainForm->MainRich->GetTextLen());
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard owns this handle: it is locked for reading, not freed, and must not be used
    // after CloseClipboard.
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "AT\r\no");
    GlobalUnlock(data);
    CloseClipboard();
}

class EnterKeyTest : public NativeWindowTest, public testing::WithParamInterface<EnterCase> {};

// Turns the case's modifier bits into virtual keys for PressKeyHolding, where VK_MENU also
// switches the posted messages to system key messages.
std::vector<BYTE> HeldKeys(const EnterCase& c)
{
    std::vector<BYTE> held;
    if (c.modifiers & WithShift)
        held.push_back(VK_SHIFT);
    if (c.modifiers & WithCtrl)
        held.push_back(VK_CONTROL);
    if (c.modifiers & WithAlt)
        held.push_back(VK_MENU);
    return held;
}

TEST_P(EnterKeyTest, SendsTheLineOnlyWhereTheEditTypesACarriageReturn)
{
    const EnterCase& c = GetParam();
    ConnectAndTabBack();
    HWND edit = Window(MainForm->LineEdit);
    // These are still queued when the next call sets the key state; its pump handles them first
    // and the Enter after them.
    TypeCharacters(edit, "AT");
    PressKeyHolding(edit, VK_RETURN, HeldKeys(c), c.keypad);
    // A case that sends gets time for the bytes to arrive; one that must not is given a short wait
    // for silence.
    EXPECT_EQ(device_.Read(3, c.sends ? 5s : 200ms), c.sends ? "AT\r" : "");
    EXPECT_EQ(MainForm->MainRich->Lines()->Count(), c.sends ? 1 : 0);
    EXPECT_EQ(MainForm->LineEdit->Text(), "AT");
}

// Makes one test for each entry of EnterCases, named by RowName.
INSTANTIATE_TEST_SUITE_P(Keys, EnterKeyTest, testing::ValuesIn(EnterCases), RowName());

TEST_F(NativeWindowTest, TheSentLineStaysSelectedSoTypingReplacesItAndEnterAloneResendsIt)
{
    ConnectAndTabBack();
    for (const ByteString line : {"AT", "ATI", "HELLO"}) {
        // The selection left by the previous round makes the new text replace the old; without it
        // the second line would read "ATATI".
        EnterLine(line);
        ExpectInputLine(line, 0, static_cast<int>(line.size()));
        EXPECT_EQ(device_.Read(line.size() + 1, 5s), line + "\r");
    }
    // No characters are typed, so Enter resends the selected "HELLO", which becomes the fourth log
    // line.
    EnterLine("");
    EXPECT_EQ(device_.Read(6, 5s), "HELLO\r");
    EXPECT_EQ(MainForm->MainRich->Lines()->Count(), 4);
    EXPECT_EQ(GetFocus(), Window(MainForm->LineEdit));
}

// The log's focus pass for a line from the device must not select what the
// user is typing: the next key would replace it. Each case types, moves the
// caret, lets a line arrive, and goes on as if none had come.
TEST_F(NativeWindowTest, ALineFromTheDeviceLeavesTheInputLineAsTheUserHasIt)
{
    // With shift set, the arrow keys before and after the device's line extend or shrink a
    // selection; otherwise they move the caret.
    struct Case {
        const char* name;
        const char* typedBefore;
        std::vector<WPARAM> leftBefore;
        bool shift;
        std::vector<WPARAM> keysAfter;
        const char* typedAfter;
        const char* text;
        int selStart;
        int selLength;
    };
    // In the second case Shift+Left twice from the end selects "TI" with the caret on its left.
    // Shift+Right then shrinks that to "I", and X gives "ATX". Had the selection been restored
    // with its ends swapped, Shift+Right would change nothing and X would give "AX".
    const Case cases[] = {
        {"caret inside the word", "ATI", {VK_LEFT}, false, {}, "X", "ATXI", 3, 0},
        {"selection made leftwards", "ATI", {VK_LEFT, VK_LEFT}, true, {VK_RIGHT}, "X", "ATX", 3, 0},
        {"sent line stays selected for the next", "AT\r", {}, false, {}, "ATI\r", "ATI", 0, 3},
    };
    ConnectAndTabBack();
    HWND edit = Window(MainForm->LineEdit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetWindowTextA(edit, "");
        TypeCharacters(edit, c.typedBefore);
        for (WPARAM key : c.leftBefore)
            c.shift ? PressKeyWithShift(edit, key) : PressKey(edit, key);
        // The keys must be handled before the state is recorded, or the comparison below would
        // start from an older one.
        PumpFor(50ms);
        const ByteString text = MainForm->LineEdit->Text();
        const int selStart = MainForm->LineEdit->SelStart();
        const int selLength = MainForm->LineEdit->SelLength();
        // The log keeps the lines of earlier cases, so the wait is for growth and not for a fixed
        // count.
        const int lines = MainForm->MainRich->Lines()->Count();
        device_.Write("OK\r\n");
        ASSERT_TRUE(PumpUntil([&] { return MainForm->MainRich->Lines()->Count() > lines; }));
        ExpectInputLine(text, selStart, selLength);
        EXPECT_EQ(GetFocus(), edit);
        for (WPARAM key : c.keysAfter)
            c.shift ? PressKeyWithShift(edit, key) : PressKey(edit, key);
        TypeCharacters(edit, c.typedAfter);
        PumpFor(100ms);
        ExpectInputLine(c.text, c.selStart, c.selLength);
    }
    // Only the third case presses Enter, so seven bytes are due: three for "AT" and four for
    // "ATI", carriage returns included.
    EXPECT_EQ(device_.Read(7, 5s), "AT\rATI\r");
}

// Where the user left the input line for another control, the keyboard
// brings them back to the whole line selected; a click puts the caret where
// it falls.
TEST_F(NativeWindowTest, KeyboardSelectsTheWholeInputLineAndAClickPlacesTheCaret)
{
    enum class Way { TabFromTheButton, ShiftTabFromTheLog, ClickOnTheThirdCharacter };
    struct Case {
        const char* name;
        Way way;
        int selStart;
        int selLength;
    };
    const Case cases[] = {{"Tab from the button", Way::TabFromTheButton, 0, 5},
                          {"Shift+Tab from the log", Way::ShiftTabFromTheLog, 0, 5},
                          {"click on the third character", Way::ClickOnTheThirdCharacter, 2, 0}};
    HWND edit = Window(MainForm->LineEdit);
    HWND log = Window(MainForm->MainRich);
    HWND button = Window(MainForm->ConnectButton);
    EnterLine("HELLO");
    // Index 2 is the third character; the answer packs its x into the low word and its y into the
    // high word.
    const LRESULT third = SendMessageA(edit, EM_POSFROMCHAR, 2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare caret at 4 matches none of the expected results, so a case cannot pass on a state
        // left over from before.
        SendMessageA(edit, EM_SETSEL, 4, 4);
        switch (c.way) {
        case Way::TabFromTheButton:
            ::SetFocus(button);
            PressKey(button, VK_TAB);
            break;
        case Way::ShiftTabFromTheLog:
            ::SetFocus(log);
            PressKeyWithShift(log, VK_TAB);
            break;
        case Way::ClickOnTheThirdCharacter:
            ::SetFocus(log);
            // Just inside the character's left edge, so the nearest caret position is the one
            // before it.
            Click(edit, {LOWORD(third) + 1, HIWORD(third) + 2});
            break;
        }
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
        // Focus can arrive before the rest of the click or key has been handled, so the selection
        // is read after a further pump.
        PumpFor(50ms);
        ExpectInputLine("HELLO", c.selStart, c.selLength);
    }
}

// What a screen reader gets for a window's client object, asked as it asks.
class ClientObject {
public:
    explicit ClientObject(HWND window)
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // On failure the pointer stays null, which Found reports. Role, Name and Value use it
        // unchecked, so callers ask Found first.
        AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible_));
    }
    ~ClientObject()
    {
        if (accessible_)
            accessible_->Release();
    }
    // The object holds one reference and releases it once; a copy would release it again.
    ClientObject(const ClientObject&) = delete;
    ClientObject& operator=(const ClientObject&) = delete;

    bool Found() const { return accessible_ != nullptr; }

    LONG Role() const
    {
        VARIANT role;
        VariantInit(&role);
        // A role may also come back as a string; anything but a number, or a failed call, gives 0.
        return SUCCEEDED(accessible_->get_accRole(Self(), &role)) && role.vt == VT_I4 ? role.lVal : 0;
    }

    std::wstring Name() const { return Text(&IAccessible::get_accName); }
    std::wstring Value() const { return Text(&IAccessible::get_accValue); }

private:
    // The child id that means the object itself, not one of its parts.
    static VARIANT Self()
    {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        return self;
    }

    std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) const
    {
        BSTR text = nullptr;
        // S_FALSE counts as success but brings no string, so S_OK is required. The marker keeps a
        // missing text apart from an empty one.
        if ((accessible_->*get)(Self(), &text) != S_OK || !text)
            return L"(none)";
        // The length is the one stored with the BSTR. The caller owns that string, so it is freed
        // once copied.
        std::wstring copy(text, SysStringLen(text));
        SysFreeString(text);
        return copy;
    }

    IAccessible* accessible_ = nullptr;
};

TEST_F(NativeWindowTest, LogAnswersScreenReadersAsATextWhoseValueIsTheLog)
{
    EnterLine("AT");
    EnterLine("HELLO");
    const ClientObject log(Window(MainForm->MainRich));
    ASSERT_TRUE(log.Found());
    EXPECT_EQ(log.Role(), ROLE_SYSTEM_TEXT);
    EXPECT_EQ(log.Name(), L"Log");
    EXPECT_EQ(log.Value(), L"AT\r\nHELLO");
}

TEST_F(NativeWindowTest, InputLineIsNamedForScreenReaders)
{
    const ClientObject input(Window(MainForm->LineEdit));
    ASSERT_TRUE(input.Found());
    EXPECT_EQ(input.Name(), L"Line to send");
}

// Screen readers name a field after the static text just before it in
// z-order, as they do in dialogs; Tab still walks the fields in tab order.
TEST_F(NativeWindowTest, EachCaptionStandsJustBeforeItsFieldInZOrder)
{
    EXPECT_EQ(GetWindow(Window(MainForm->PortEdit), GW_HWNDPREV), Window(MainForm->Label1));
    EXPECT_EQ(GetWindow(Window(MainForm->BaudCombo), GW_HWNDPREV), Window(MainForm->Label2));
    std::vector<HWND> focusable;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT goes down from there. The tab-stop filter
    // drops the captions, leaving the fields to compare with the tab order.
    for (HWND child = GetWindow(Window(MainForm), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongPtrA(child, GWL_STYLE) & WS_TABSTOP)
            focusable.push_back(child);
    }
    const std::vector<HWND> tabOrder{Window(MainForm->LineEdit), Window(MainForm->MainRich), Window(MainForm->PortEdit),
                                     Window(MainForm->BaudCombo), Window(MainForm->ConnectButton)};
    EXPECT_EQ(focusable, tabOrder);
}

TEST_F(NativeWindowTest, PortFieldIsNamedByItsCaption)
{
    const ClientObject port(Window(MainForm->PortEdit));
    ASSERT_TRUE(port.Found());
    // Skips just for that one answer, the field's own text; under Wine any other wrong name still
    // fails below.
    if (RunningUnderWine() && port.Name() == L"5")
        GTEST_SKIP() << "Wine's standard client object names an edit by its text, not by the caption before it";
    EXPECT_EQ(port.Name(), L"Com:");
}

} // namespace
