// The input line as the user meets it: what a line from the device leaves alone, and how the focus comes back.
#include <chrono>
#include <ostream>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "EnterKeys.h"
#include "MainFormFixture.h"
#include "RowName.h"

namespace {

using namespace std::chrono_literals;

struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Stroke Left{Qt::Key_Left, Qt::NoModifier};
const Stroke ShiftLeft{Qt::Key_Left, Qt::ShiftModifier};
const Stroke ShiftRight{Qt::Key_Right, Qt::ShiftModifier};

QLineEdit& InputLine()
{
    return *static_cast<QLineEdit*>(WidgetOf(*MainForm->LineEdit));
}

void Press(const std::vector<Stroke>& strokes)
{
    for (const Stroke& stroke : strokes)
        QTest::keyClick(&InputLine(), stroke.key, stroke.modifiers);
}

// Text, selection and the end of it where the caret is, which a later
// Shift+arrow moves.
struct InputState {
    ByteString text;
    int selStart;
    int selLength;
    int caret;
    bool operator==(const InputState&) const = default;
};

void PrintTo(const InputState& state, std::ostream* out)
{
    *out << '"' << state.text << "\" selection " << state.selStart << '+' << state.selLength << " caret "
         << state.caret;
}

InputState StateOfInputLine()
{
    return {MainForm->LineEdit->Text(), MainForm->LineEdit->SelStart(), MainForm->LineEdit->SelLength(),
            InputLine().cursorPosition()};
}

// Connects, and comes back to the input line by Tab as a user would.
void ConnectAndTabBack()
{
    ClickButton();
    ASSERT_EQ(MainForm->ConnectButton->Caption(), "Disconnect");
    QTest::keyClick(WidgetOf(*MainForm->ConnectButton), Qt::Key_Tab);
    ASSERT_TRUE(InputLine().hasFocus());
}

struct ArrivalCase {
    const char* name;
    // Typed ('\r' is Enter) and pressed before the device's line arrives.
    ByteString typedBefore;
    std::vector<Stroke> pressedBefore;
    // Pressed and typed after it.
    std::vector<Stroke> pressedAfter;
    ByteString typedAfter;
    InputState expected;
    ByteString wire;
};

class LineArrivalTest : public MainFormTest, public testing::WithParamInterface<ArrivalCase> {};

// The log's focus pass for a line from the device must not select what the
// user is typing: the next key would replace it.
TEST_P(LineArrivalTest, LeavesTheInputLineAsTheUserHasIt)
{
    const ArrivalCase& c = GetParam();
    ConnectAndTabBack();
    Type(c.typedBefore);
    Press(c.pressedBefore);
    const int lines = MainForm->MainRich->Lines()->Count();
    const InputState before = StateOfInputLine();
    device_.Write("OK\r\n");
    ASSERT_TRUE(PumpUntil([&] { return LogLines() >= lines + 1; }));
    QApplication::processEvents();
    EXPECT_EQ(StateOfInputLine(), before);
    EXPECT_TRUE(InputLine().hasFocus());

    Press(c.pressedAfter);
    Type(c.typedAfter);
    EXPECT_EQ(StateOfInputLine(), c.expected);
    ByteString wire = device_.Read(c.wire.size(), 5s);
    wire += device_.Drain(100ms);
    EXPECT_EQ(wire, c.wire);
}

INSTANTIATE_TEST_SUITE_P(
    MidWord, LineArrivalTest,
    testing::Values(ArrivalCase{"CaretInsideTheWord", "ATI", {Left}, {}, "X", {"ATXI", 3, 0, 3}, ""},
                    ArrivalCase{"SelectionMadeLeftwards", "ATI", {ShiftLeft, ShiftLeft}, {ShiftRight}, "X",
                                {"ATX", 3, 0, 3}, ""},
                    ArrivalCase{"SentLineStaysSelectedForTheNext", "AT\r", {}, {}, "ATI\r", {"ATI", 0, 3, 3},
                                "AT\rATI\r"}),
    RowName());

enum class Way { TabFromTheButton, ShiftTabFromTheLog, ClickOnTheThirdCharacter };

struct ComingBackCase {
    const char* name;
    Way way;
    int selStart;
    int selLength;
};

class ComingBackTest : public MainFormTest, public testing::WithParamInterface<ComingBackCase> {};

// Where the user left the input line for another control, the keyboard
// brings them back to the whole line selected; a click puts the caret where
// it falls.
TEST_P(ComingBackTest, KeyboardSelectsTheWholeLineAndAClickPlacesTheCaret)
{
    const ComingBackCase& c = GetParam();
    Type("HELLO\r");
    InputLine().setCursorPosition(2);
    const QPoint third = InputLine().inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    InputLine().setCursorPosition(4);
    QTest::mouseClick(WidgetOf(*MainForm->MainRich), Qt::LeftButton);
    switch (c.way) {
    case Way::TabFromTheButton:
        ClickButton();
        ASSERT_EQ(InputLine().selectionLength(), 0);
        QTest::keyClick(WidgetOf(*MainForm->ConnectButton), Qt::Key_Tab);
        break;
    case Way::ShiftTabFromTheLog:
        ASSERT_EQ(InputLine().selectionLength(), 0);
        QTest::keyClick(WidgetOf(*MainForm->MainRich), Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Way::ClickOnTheThirdCharacter:
        QTest::mouseClick(&InputLine(), Qt::LeftButton, Qt::NoModifier, third);
        break;
    }
    EXPECT_TRUE(InputLine().hasFocus());
    EXPECT_TRUE(MainForm->LineEdit->Focused());
    EXPECT_EQ(MainForm->LineEdit->Text(), "HELLO");
    EXPECT_EQ(MainForm->LineEdit->SelStart(), c.selStart);
    EXPECT_EQ(MainForm->LineEdit->SelLength(), c.selLength);
}

INSTANTIATE_TEST_SUITE_P(Ways, ComingBackTest,
                         testing::Values(ComingBackCase{"TabFromTheButton", Way::TabFromTheButton, 0, 5},
                                         ComingBackCase{"ShiftTabFromTheLog", Way::ShiftTabFromTheLog, 0, 5},
                                         ComingBackCase{"ClickOnTheThirdCharacter", Way::ClickOnTheThirdCharacter,
                                                        2, 0}),
                         RowName());

class EnterKeyTest : public MainFormTest, public testing::WithParamInterface<EnterCase> {};

Qt::KeyboardModifiers QtModifiers(const EnterCase& c)
{
    Qt::KeyboardModifiers modifiers = c.keypad ? Qt::KeypadModifier : Qt::NoModifier;
    if (c.modifiers & WithShift)
        modifiers |= Qt::ShiftModifier;
    if (c.modifiers & WithCtrl)
        modifiers |= Qt::ControlModifier;
    if (c.modifiers & WithAlt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

TEST_P(EnterKeyTest, SendsTheLineOnlyWhereThePlatformsEditTypesACarriageReturn)
{
    const EnterCase& c = GetParam();
    ClickButton();
    Type("AT");
    QTest::keyClick(&InputLine(), c.keypad ? Qt::Key_Enter : Qt::Key_Return, QtModifiers(c));
    EXPECT_EQ(device_.Drain(200ms), c.sends ? "AT\r" : "");
    EXPECT_EQ(LogLines(), c.sends ? 1 : 0);
    EXPECT_EQ(MainForm->LineEdit->Text(), "AT");
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterKeyTest, testing::ValuesIn(EnterCases), RowName());

}  // namespace
