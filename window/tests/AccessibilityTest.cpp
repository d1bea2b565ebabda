// The window as a screen reader sees it through Qt's accessibility: the log's text, its events, and the fields' names.
#include <vector>

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "MainFormFixture.h"
#include "RowName.h"

namespace {

// Qt keeps the returned interface in its own cache, so callers must not delete it. It is null for
// a widget without an accessible implementation, and tests that look at the interface itself
// assert on that first.
QAccessibleInterface* AccessibleOf(const TControl& control)
{
    return QAccessible::queryAccessibleInterface(WidgetOf(control));
}

// Position is the offset of the first inserted character in the log's text, as the event reported
// it.
struct Insertion {
    int position;
    QString text;
};

// Collects the log's text insertions that Qt would hand to the platform's
// bridge; the input line raises its own as keys are typed into it.
std::vector<Insertion> insertions;

// Qt takes a plain function pointer as its update handler, which cannot carry the fixture, so the
// hits go to a vector at namespace scope.
void Collect(QAccessibleEvent* event)
{
    // The type is tested before the cast below, which holds for insertion events alone.
    if (event->type() == QAccessible::TextInserted && event->object() == WidgetOf(*MainForm->MainRich)) {
        const auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        insertions.push_back({inserted->changePosition(), inserted->textInserted()});
    }
}

// What the platform's bridge does when an assistive technology starts or
// ends; on the offscreen platform nothing else does it.
void SetAssistiveTechnologyRunning(bool running)
{
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(running);
}

// Runs each test with a screen reader seemingly present and records the log's insertions
// meanwhile. The order of the steps in SetUp and TearDown matters, since Collect reads MainForm.
class AccessibleWindowTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        // The vector outlives each test, so what the previous one collected is dropped before the
        // handler can add to it.
        insertions.clear();
        QAccessible::installUpdateHandler(Collect);
        SetAssistiveTechnologyRunning(true);
    }

    void TearDown() override
    {
        SetAssistiveTechnologyRunning(false);
        // Removed before the base class takes the window down, so that a late event cannot make
        // Collect reach through MainForm by then.
        QAccessible::installUpdateHandler(nullptr);
        MainFormTest::TearDown();
    }

    // Looks the interface up on each call and does not check it for null.
    QAccessibleTextInterface* LogText() { return AccessibleOf(*MainForm->MainRich)->textInterface(); }
};

TEST_F(AccessibleWindowTest, LogIsAnEditableTextWithTheWholeLog)
{
    // LineEditKeyPress leaves the sent text in the input line. The focus pass in AddLogLine
    // selects it, so the H replaces "AT" and the second line is not "ATHELLO world".
    Type("AT\rHELLO world\r");
    QAccessibleInterface* log = AccessibleOf(*MainForm->MainRich);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->role(), QAccessible::EditableText);
    EXPECT_TRUE(log->state().editable);
    EXPECT_TRUE(log->state().multiLine);
    QAccessibleTextInterface* text = log->textInterface();
    ASSERT_NE(text, nullptr);
    // 2 for "AT", 1 for the line break and 11 for "HELLO world"; no break follows the last line.
    EXPECT_EQ(text->characterCount(), 14);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("AT\nHELLO world"));
    // The end offset is exclusive: offsets 1 to 4 hold T, the break, H and E.
    EXPECT_EQ(text->text(1, 5), QStringLiteral("T\nHE"));
}

// One query and the unit it must give: the text at, from start up to but not including end.
struct Boundary {
    const char* name;
    int offset;
    QAccessible::TextBoundaryType type;
    const char* at;
    int start;
    int end;
};

// "AT" and "HELLO world" as two lines, a line break between them at offset 2.
const Boundary Boundaries[] = {
    {"char", 4, QAccessible::CharBoundary, "E", 4, 5},
    {"word_inside", 10, QAccessible::WordBoundary, "world", 9, 14},
    {"word_gap", 8, QAccessible::WordBoundary, " ", 8, 9},
    {"line_first", 1, QAccessible::LineBoundary, "AT\n", 0, 3},
    {"line_on_break", 2, QAccessible::LineBoundary, "AT\n", 0, 3},
    {"line_second", 5, QAccessible::LineBoundary, "HELLO world", 3, 14},
    {"line_at_end", 14, QAccessible::LineBoundary, "HELLO world", 3, 14},
    {"paragraph", 0, QAccessible::ParagraphBoundary, "AT\n", 0, 3},
    {"whole", 7, QAccessible::NoBoundary, "AT\nHELLO world", 0, 14},
};

class LogTextAtOffset : public AccessibleWindowTest, public testing::WithParamInterface<Boundary> {};

TEST_P(LogTextAtOffset, GivesTheUnitThatHoldsTheOffset)
{
    Type("AT\rHELLO world\r");
    const Boundary& row = GetParam();
    // No row expects -1, so an offset that the call leaves unset fails the test.
    int start = -1;
    int end = -1;
    // A line break belongs to the line it ends, so offset 2 gives "AT\n" from 0 to 3. Offset 14
    // lies behind the last character and still gives the last line.
    EXPECT_EQ(LogText()->textAtOffset(row.offset, row.type, &start, &end), QString::fromLatin1(row.at));
    EXPECT_EQ(start, row.start);
    EXPECT_EQ(end, row.end);
}

INSTANTIATE_TEST_SUITE_P(Units, LogTextAtOffset, testing::ValuesIn(Boundaries), RowName());

TEST_F(AccessibleWindowTest, LinesBeforeAndAfterAnOffset)
{
    // The lines start at 0, 3 and 15 and the text ends at 17, so offset 5 lies in the middle line.
    Type("AT\rHELLO world\rOK\r");
    int start = -1;
    int end = -1;
    EXPECT_EQ(LogText()->textBeforeOffset(5, QAccessible::LineBoundary, &start, &end), QStringLiteral("AT\n"));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(LogText()->textAfterOffset(5, QAccessible::LineBoundary, &start, &end), QStringLiteral("OK"));
    EXPECT_EQ(start, 15);
    EXPECT_EQ(end, 17);
    // Offset 16 is in the last line and offset 1 in the first, so there is no neighbour to give
    // and the text is empty.
    EXPECT_EQ(LogText()->textAfterOffset(16, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(LogText()->textBeforeOffset(1, QAccessible::LineBoundary, &start, &end), QString());
}

TEST_F(AccessibleWindowTest, CaretAndSelectionAreTheLogs)
{
    Type("AT\rHELLO world\r");
    TRichEdit& log = *MainForm->MainRich;
    // AddLogLine puts the caret at the end before it adds the line. That was offset 2, behind
    // "AT", and adding the second line does not move it.
    EXPECT_EQ(LogText()->cursorPosition(), 2) << "the caret where the text ended before the last line came";
    EXPECT_EQ(LogText()->selectionCount(), 0);

    // Start 3 and length 5 select "HELLO", which the interface must report as the range 3 to 8
    // with the caret at its end.
    log.SetSelStart(3);
    log.SetSelLength(5);
    int start = -1;
    int end = -1;
    ASSERT_EQ(LogText()->selectionCount(), 1);
    LogText()->selection(0, &start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 8);
    EXPECT_EQ(LogText()->cursorPosition(), 8);

    // The first argument is the selection's index, the others are offsets; the log holds the same
    // range as start 9 and length 14 - 9 = 5.
    LogText()->setSelection(0, 9, 14);
    EXPECT_EQ(log.SelStart(), 9);
    EXPECT_EQ(log.SelLength(), 5);
    // Placing the caret also drops the selection made just before.
    LogText()->setCursorPosition(1);
    EXPECT_EQ(log.SelStart(), 1);
    EXPECT_EQ(log.SelLength(), 0);
    EXPECT_EQ(LogText()->selectionCount(), 0);
}

TEST_F(AccessibleWindowTest, EachAddedLineIsAnnouncedAsInsertedWithItsLineBreak)
{
    Type("AT\r");
    ASSERT_EQ(insertions.size(), 1u);
    EXPECT_EQ(insertions[0].position, 0);
    EXPECT_EQ(insertions[0].text, QStringLiteral("AT"));

    // The input line still holds "AT", so a bare Enter sends it again. The break that separates
    // the two lines comes with the second one, at offset 2 where the text had ended.
    Type("\r");
    ASSERT_EQ(insertions.size(), 2u);
    EXPECT_EQ(insertions[1].position, 2);
    EXPECT_EQ(insertions[1].text, QStringLiteral("\nAT"));
    // The log read from the reported position to its end must be the announced text, so position
    // and text agree with the log's content.
    EXPECT_EQ(LogText()->text(insertions[1].position, LogText()->characterCount()), insertions[1].text);
}

// A control and where its spoken name comes from: a caption's label relation if byLabel is set,
// otherwise the control's own name. The control is a function of the form because the table is
// built before a test has its window.
struct Naming {
    const char* name;
    TControl& (*control)(TMainForm&);
    bool byLabel;
    const char* spoken;
};

const Naming Namings[] = {
    {"port_field", [](TMainForm& form) -> TControl& { return *form.PortEdit; }, true, "Com:"},
    {"baud_list", [](TMainForm& form) -> TControl& { return *form.BaudCombo; }, true, "Baud Rate:"},
    {"log", [](TMainForm& form) -> TControl& { return *form.MainRich; }, false, "Log"},
    {"input_line", [](TMainForm& form) -> TControl& { return *form.LineEdit; }, false, "Line to send"},
};

class ControlName : public AccessibleWindowTest, public testing::WithParamInterface<Naming> {};

// A caption names its field through the label relation, which is what the
// platform's bridge hands on as "labelled by"; a combo box's own name on
// Linux stays its value.
TEST_P(ControlName, IsWhatAScreenReaderAnnounces)
{
    const Naming& row = GetParam();
    QAccessibleInterface* control = AccessibleOf(row.control(*MainForm));
    ASSERT_NE(control, nullptr);
    const auto labels = control->relations(QAccessible::Label);
    // The log and the input line have no caption, so a relation here would mean that a label had
    // been tied to the wrong control.
    if (!row.byLabel) {
        EXPECT_TRUE(labels.empty());
        EXPECT_EQ(control->text(QAccessible::Name), QString::fromLatin1(row.spoken));
        return;
    }
    // Asserted rather than expected, because the next line reads the first entry.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), QString::fromLatin1(row.spoken));
}

INSTANTIATE_TEST_SUITE_P(Controls, ControlName, testing::ValuesIn(Namings), RowName());

// Asks the field for its own name, where ControlName follows the relation: the caption's text must
// arrive there too.
TEST_F(AccessibleWindowTest, CaptionNamesThePortField)
{
    EXPECT_EQ(AccessibleOf(*MainForm->PortEdit)->text(QAccessible::Name), QStringLiteral("Com:"));
}

} // namespace
