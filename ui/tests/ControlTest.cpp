// The controls over Qt: keys into an edit, lines and colours of the log, clicks, forms and the error report.
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "Application.h"
#include "Button.h"
#include "ComboBox.h"
#include "Edit.h"
#include "ErrorReport.h"
#include "Label.h"
#include "LineColor.h"
#include "ModalBox.h"
#include "QtAccess.h"
#include "RichEdit.h"
#include "RowName.h"
#include "SysUtils.h"
#include "Timer.h"

namespace {

// The form most tests here share. Its controls are made in the order edit, log, button, and that
// is their tab order until a test changes it, so the edit has the focus once the form is shown.
class TestForm : public TForm {
public:
    explicit TestForm(TComponent* owner) : TForm(owner)
    {
        SetClientWidth(300);
        SetClientHeight(200);
        Edit = new TEdit(this);
        Edit->SetParent(this);
        Edit->SetBounds(8, 8, 200, 21);
        Rich = new TRichEdit(this);
        Rich->SetParent(this);
        Rich->SetBounds(8, 40, 280, 150);
        Button = new TButton(this);
        Button->SetParent(this);
        Button->SetBounds(210, 8, 80, 21);
        // Bound in the constructor, so the handler is in place when CreateForm comes to run it.
        OnCreate = TNotifyEvent(this, &TestForm::FormCreate);
    }

    void FormCreate(TObject* sender) { CreateSender = sender; }
    void Clicked(TObject*)
    {
        ++Clicks;
        // Rebinds the event while its own handler is running, so the next click goes to
        // ClickedAgain and Clicks stays at 1.
        Button->OnClick = TNotifyEvent(this, &TestForm::ClickedAgain);
    }
    void ClickedAgain(TObject*) { ++LaterClicks; }

    TEdit* Edit;
    TRichEdit* Rich;
    TButton* Button;
    TObject* CreateSender = nullptr;
    int Clicks = 0;
    int LaterClicks = 0;
};

class ControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        form_ = new TestForm(nullptr);
        form_->Show();
        // Keyboard focus is only real in an active window, so the tests wait for it; a failed
        // assertion here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*form_)));
    }
    // Deletes whatever form_ holds by then, so a test that deletes the form itself must put
    // another in its place.
    void TearDown() override { delete form_; }

    TestForm* form_ = nullptr;
};

// The handler writes replacement over an 'x' and leaves other keys alone; a replacement of 0 means
// that nothing is inserted.
struct KeyCase {
    const char* name;
    char replacement;
    const char* expectedText;
};

class KeyPressTest : public ControlTest, public testing::WithParamInterface<KeyCase> {
public:
    void KeyPress(TObject*, char& key)
    {
        // Recorded before the key is changed, so seen is "axb" in every case, whatever ends up in
        // the edit.
        seen += key;
        if (key == 'x')
            key = GetParam().replacement;
    }

    ByteString seen;
};

TEST_P(KeyPressTest, HandlerSeesEachKeyAndDecidesWhatIsInserted)
{
    // Inside the test, this points to a class that the test macro derives from KeyPressTest; the
    // cast gives the object the type the method pointer belongs to.
    form_->Edit->OnKeyPress = TKeyPressEvent(static_cast<KeyPressTest*>(this), &KeyPressTest::KeyPress);
    QTest::keyClicks(WidgetOf(*form_->Edit), "axb");
    EXPECT_EQ(seen, "axb");
    EXPECT_EQ(form_->Edit->Text(), GetParam().expectedText);
}

// The last expected text is split in two literals because a hex escape takes in every hex digit
// after it: "\xE9b" would read the b as part of the number.
INSTANTIATE_TEST_SUITE_P(Keys, KeyPressTest,
                         testing::Values(KeyCase{"Unchanged", 'x', "axb"}, KeyCase{"Swallowed", 0, "ab"},
                                         KeyCase{"Replaced", 'y', "ayb"}, KeyCase{"ReplacedByLatin1", '\xE9', "a\xE9" "b"}),
                         RowName());

class KeyBytes {
public:
    void KeyPress(TObject* sender, char& key)
    {
        // Counts the keys that came with a sender, so a count equal to the number of keys means
        // none came without one.
        senders += sender != nullptr;
        keys += key;
    }
    int senders = 0;
    ByteString keys;
};

TEST_F(ControlTest, EnterArrivesAsThirteenAndLatin1AsOneByte)
{
    KeyBytes handler;
    form_->Edit->OnKeyPress = TKeyPressEvent(&handler, &KeyBytes::KeyPress);
    QWidget* edit = WidgetOf(*form_->Edit);
    // The event carries its text as Unicode, and the handler must get it as the single byte E9.
    // The two Enter keys then both arrive as '\r', and neither adds anything to the text.
    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Eacute, QString::fromUtf8("é"), Qt::NoModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(handler.keys, "\xE9\r\r");
    EXPECT_EQ(handler.senders, 3);
    EXPECT_EQ(form_->Edit->Text(), "\xE9");
}

TEST_F(ControlTest, NavigationKeysAreNoCharacters)
{
    KeyBytes handler;
    form_->Edit->SetText("ab");
    form_->Edit->OnKeyPress = TKeyPressEvent(&handler, &KeyBytes::KeyPress);
    QWidget* edit = WidgetOf(*form_->Edit);
    // The caret stands after "ab"; Left puts it between the letters, so Delete takes the b. Both
    // keys do their work without the handler hearing of them.
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(handler.keys, "");
    EXPECT_EQ(form_->Edit->Text(), "a");
}

TEST_F(ControlTest, TextIsLatin1BothWays)
{
    form_->Edit->SetText("caf\xE9");
    EXPECT_EQ(static_cast<QLineEdit*>(WidgetOf(*form_->Edit))->text(), QString::fromUtf8("café"));
    // Set on the Qt widget directly, since the euro sign has no Latin-1 byte and could not be
    // passed through SetText; it reads back as a question mark.
    static_cast<QLineEdit*>(WidgetOf(*form_->Edit))->setText(QString::fromUtf8("€"));
    EXPECT_EQ(form_->Edit->Text(), "?");
}

// Adds a line in a colour as a program does. The caret goes to the end with nothing selected
// before the colour is set, so that the colour belongs to the insertion point there and not to
// text already in the log.
void AddInColor(TRichEdit& rich, const ByteString& text, TColor color)
{
    rich.SetSelStart(rich.GetTextLen());
    rich.SetSelLength(0);
    rich.SelAttributes()->SetColor(color);
    rich.Lines()->Add(text);
}

TEST_F(ControlTest, EachAddedLineKeepsTheColorOfTheInsertionPoint)
{
    TRichEdit& rich = *form_->Rich;
    AddInColor(rich, "AT", clBlue);
    AddInColor(rich, "4F 4B 0D 0A ", clBlack);
    // Lines without a single character must keep a colour too, so two empty ones in different
    // colours stand between the others.
    AddInColor(rich, "", clBlue);
    AddInColor(rich, "", clBlack);
    AddInColor(rich, "Hello", clBlue);
    ASSERT_EQ(rich.Lines()->Count(), 5);
    EXPECT_EQ(rich.Lines()->Strings(0), "AT");
    EXPECT_EQ(rich.Lines()->Strings(1), "4F 4B 0D 0A ");
    EXPECT_EQ(rich.Lines()->Strings(4), "Hello");
    const TColor expected[] = {clBlue, clBlack, clBlue, clBlack, clBlue};
    for (int line = 0; line < 5; ++line)
        EXPECT_EQ(LineColor(rich, line), expected[line]) << "line " << line;
}

// An expiring text is taken over rather than copied: a short one joins the
// lines that share a buffer, a long one becomes a buffer of its own, trimmed
// when it has much room to spare. Each must read back as it was added,
// between lines added by copy, in its own colour.
TEST_F(ControlTest, ExpiringTextsBecomeLinesIntact)
{
    TRichEdit& rich = *form_->Rich;
    ByteString roomy(300000, 'r');
    roomy.reserve(2 * roomy.size());
    const ByteString texts[] = {"AT", ByteString(1 << 20, 'x') + "end", roomy, "", "4F 4B 0D 0A "};
    for (const ByteString& text : texts) {
        // A fresh copy for each round: the move may leave it with any content, while texts must
        // stay whole for the comparison below.
        ByteString expiring = text;
        AddInColor(rich, "copied", clBlack);
        rich.SetSelStart(rich.GetTextLen());
        rich.SelAttributes()->SetColor(clBlue);
        rich.Lines()->Add(std::move(expiring));
    }
    ASSERT_EQ(rich.Lines()->Count(), 10);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rich.Lines()->Strings(2 * i), "copied") << "line " << 2 * i;
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts on a failure, and
        // one is over a megabyte long.
        EXPECT_TRUE(rich.Lines()->Strings(2 * i + 1) == texts[i]) << "line " << 2 * i + 1;
        EXPECT_EQ(LineColor(rich, 2 * i + 1), clBlue) << "line " << 2 * i + 1;
    }
}

TEST_F(ControlTest, TextWithoutAColorReadsAsTheFontColor)
{
    form_->Rich->Lines()->Add("plain");
    EXPECT_EQ(LineColor(*form_->Rich, 0), clWindowText);
}

TEST_F(ControlTest, TextLengthAndSelectionCountALineBreakAsOne)
{
    TRichEdit& rich = *form_->Rich;
    EXPECT_EQ(rich.GetTextLen(), 0);
    EXPECT_EQ(rich.Lines()->Count(), 0);
    rich.Lines()->Add("AT");
    rich.Lines()->Add("");
    rich.Lines()->Add("OK");
    // 2 for "AT", 0 for the empty line, 2 for "OK" and a break between each two: 2 + 1 + 0 + 1 + 2
    // = 6. "OK" therefore starts at 4, and selecting 2 from there reaches the end.
    EXPECT_EQ(rich.GetTextLen(), 6);
    rich.SetSelStart(4);
    rich.SetSelLength(2);
    EXPECT_EQ(rich.SelStart(), 4);
    EXPECT_EQ(rich.SelLength(), 2);
    // A start past the end is cut to the text's length, 6, and setting the start drops the
    // selection made before.
    rich.SetSelStart(100);
    EXPECT_EQ(rich.SelStart(), 6);
    EXPECT_EQ(rich.SelLength(), 0);
}

TEST_F(ControlTest, TypedTextTakesTheInsertionColor)
{
    TRichEdit& rich = *form_->Rich;
    rich.Lines()->Add("first");
    AddInColor(rich, "second", clBlack);
    rich.SetSelStart(rich.GetTextLen());
    rich.SelAttributes()->SetColor(clBlue);
    // The caret is at the end of "second", so the typing joins that line; Return then opens a
    // third, and the blue carries over to it.
    QTest::keyClicks(WidgetOf(rich), "typed");
    QTest::keyClick(WidgetOf(rich), Qt::Key_Return);
    QTest::keyClicks(WidgetOf(rich), "more");
    ASSERT_EQ(rich.Lines()->Count(), 3);
    EXPECT_EQ(rich.Lines()->Strings(1), "secondtyped");
    EXPECT_EQ(rich.Lines()->Strings(2), "more");
    EXPECT_EQ(LineColor(rich, 2), clBlue);
    EXPECT_THROW(rich.Lines()->Strings(3), Exception);
}

TEST_F(ControlTest, ClickRunsWhateverHandlerIsBoundAtThatMoment)
{
    form_->Button->OnClick = TNotifyEvent(form_, &TestForm::Clicked);
    QTest::mouseClick(WidgetOf(*form_->Button), Qt::LeftButton);
    QTest::mouseClick(WidgetOf(*form_->Button), Qt::LeftButton);
    EXPECT_EQ(form_->Clicks, 1);
    EXPECT_EQ(form_->LaterClicks, 1);
}

TEST_F(ControlTest, ComboBoxItemsAndSelection)
{
    auto* combo = new TComboBox(form_);
    combo->SetParent(form_);
    combo->SetStyle(csDropDownList);
    combo->Items()->Add("9600");
    combo->Items()->Add("115200");
    // Adding items selects none of them: the index stays -1 and the text empty until the program
    // picks one.
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Text(), "115200");
    EXPECT_EQ(combo->Items()->Count(), 2);
    EXPECT_EQ(combo->Items()->Strings(0), "9600");
}

TEST_F(ControlTest, FirstInTabOrderHasTheFocusAndTabWalksTheOrder)
{
    // Moving the log to the front pushes the others back by one, so the numbers stay 0 to 2
    // without a gap or a duplicate.
    form_->Rich->SetTabOrder(0);
    EXPECT_EQ(form_->Rich->TabOrder(), 0);
    EXPECT_EQ(form_->Edit->TabOrder(), 1);
    EXPECT_EQ(form_->Button->TabOrder(), 2);
    // The shown form already has its focus, so a new one is needed to see where the focus starts;
    // its order is set before Show for that reason. It becomes button, edit, log.
    delete form_;
    form_ = new TestForm(nullptr);
    form_->Button->SetTabOrder(0);
    form_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(WidgetOf(*form_)));
    EXPECT_TRUE(form_->Button->Focused());
    QTest::keyClick(WidgetOf(*form_->Button), Qt::Key_Tab);
    EXPECT_TRUE(form_->Edit->Focused());
    QTest::keyClick(WidgetOf(*form_->Edit), Qt::Key_Tab);
    EXPECT_TRUE(form_->Rich->Focused());
    // From the last control Tab goes round to the first, and the log passes the key on instead of
    // typing it.
    QTest::keyClick(WidgetOf(*form_->Rich), Qt::Key_Tab);
    EXPECT_TRUE(form_->Button->Focused());
}

// The program's focus requests reach Qt when the event loop runs: the last
// one wins, and a focus the user moved in between is not taken back.
TEST_F(ControlTest, FocusAskedForIsFocusedAtOnceAndReachesTheWidgetWhenEventsRun)
{
    QWidget* edit = WidgetOf(*form_->Edit);
    QWidget* rich = WidgetOf(*form_->Rich);
    QWidget* button = WidgetOf(*form_->Button);
    ASSERT_TRUE(edit->hasFocus());

    // No events run between the two requests, so Focused has to answer from what was asked for
    // last, before Qt has moved anything.
    form_->Rich->SetFocus();
    EXPECT_TRUE(form_->Rich->Focused());
    EXPECT_FALSE(form_->Edit->Focused());
    form_->Button->SetFocus();
    EXPECT_TRUE(form_->Button->Focused());
    EXPECT_FALSE(form_->Rich->Focused());
    QApplication::processEvents();
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(form_->Button->Focused());

    form_->Rich->SetFocus();
    // Stands for a click by the user: it goes to the Qt widget and not through the control's
    // SetFocus, while the request for the log is still waiting.
    edit->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(form_->Edit->Focused());
    EXPECT_FALSE(rich->hasFocus());
}

enum class FocusMove { SetFocusFromTheButton, ShiftTabFromTheLog, SetFocusWhileFocused };

// The selection expected after the move. With "hello" in the edit, 0 and 5 mean all of it is
// selected, 2 and 0 that the caret was left alone.
struct AutoSelectCase {
    const char* name;
    bool autoSelect;
    FocusMove move;
    int selStart;
    int selLength;
};

class AutoSelectTest : public ControlTest, public testing::WithParamInterface<AutoSelectCase> {};

// The whole text is selected when the focus enters the edit from another
// control, and only with AutoSelect; without, the caret stays where it was.
TEST_P(AutoSelectTest, EnteringTheEditSelectsItsTextOnlyWithAutoSelect)
{
    const AutoSelectCase& c = GetParam();
    TEdit& edit = *form_->Edit;
    // AutoSelect is on by default; this is checked before the case sets its own value.
    EXPECT_TRUE(edit.AutoSelect());
    edit.SetAutoSelect(c.autoSelect);
    edit.SetText("hello");
    // A caret in the middle can be told from one that was put at the start or the end.
    static_cast<QLineEdit*>(WidgetOf(edit))->setCursorPosition(2);
    switch (c.move) {
    case FocusMove::SetFocusFromTheButton:
        form_->Button->SetFocus();
        // The edit has the focus from the start, so it must really lose it first. Without running
        // events here the two requests would come down to the last one, and Qt's focus would never
        // leave the edit.
        QApplication::processEvents();
        edit.SetFocus();
        break;
    case FocusMove::ShiftTabFromTheLog:
        form_->Rich->SetFocus();
        QApplication::processEvents();
        // Qt reports Shift+Tab as a key of its own, Backtab; it leads from the log to the edit,
        // which comes before it in the tab order.
        QTest::keyClick(WidgetOf(*form_->Rich), Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case FocusMove::SetFocusWhileFocused:
        edit.SetFocus();
        break;
    }
    QApplication::processEvents();
    EXPECT_TRUE(WidgetOf(edit)->hasFocus());
    EXPECT_EQ(edit.SelStart(), c.selStart);
    EXPECT_EQ(edit.SelLength(), c.selLength);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AutoSelectTest,
    testing::Values(AutoSelectCase{"SetFocusFromAnotherControl", true, FocusMove::SetFocusFromTheButton, 0, 5},
                    AutoSelectCase{"SetFocusFromAnotherControlWithoutAutoSelect", false,
                                   FocusMove::SetFocusFromTheButton, 2, 0},
                    AutoSelectCase{"ShiftTab", true, FocusMove::ShiftTabFromTheLog, 0, 5},
                    AutoSelectCase{"ShiftTabWithoutAutoSelect", false, FocusMove::ShiftTabFromTheLog, 2, 0},
                    AutoSelectCase{"SetFocusWhileFocusedIsNoEntering", true, FocusMove::SetFocusWhileFocused, 2, 0}),
    RowName());

TEST_F(ControlTest, LabelWithoutAutoSizeKeepsItsBounds)
{
    auto* label = new TLabel(form_);
    label->SetParent(form_);
    label->SetAutoSize(false);
    label->SetBounds(8, 8, 33, 21);
    label->SetCaption("A much longer caption than fits");
    EXPECT_EQ(label->Width(), 33);
    EXPECT_EQ(label->Height(), 21);
    // Turning the automatic size on fits the label to the caption it already has; no new caption
    // is needed.
    label->SetAutoSize(true);
    EXPECT_GT(label->Width(), 33);
}

TEST_F(ControlTest, ErrorInAHandlerIsReportedInABoxAndTheProgramGoesOn)
{
    // Must exist before the error is raised: the box is modal, so RunHandler does not return until
    // something closes it.
    ModalBoxCloser closer;
    bool after = false;
    RunHandler([] { throw std::runtime_error("it broke"); });
    after = true;
    EXPECT_TRUE(after);
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, "it broke");
    EXPECT_EQ(closer.caption, "comline");
    EXPECT_EQ(closer.buttonCount, 1);
    EXPECT_EQ(closer.icon, QMessageBox::NoIcon);
}

struct FailingTicks : TObject {
    int ticks = 0;
    void Tick(TObject*)
    {
        // Counted before the throw, so the count shows that the timer goes on although each tick
        // fails.
        ++ticks;
        throw std::runtime_error("the tick failed");
    }
};

// The message boxes on the screen now. Hidden ones are left out, so a box that was closed but not
// yet destroyed does not count.
QList<QMessageBox*> OpenBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

// The box's modal loop goes on running the timer: ticks that fail while it
// is up add no box on top of it.
TEST_F(ControlTest, ErrorsRaisedWhileAnErrorBoxIsUpAddNoBoxOnTopOfIt)
{
    // Declared before the timer and so destroyed after it: the timer's handler points to this
    // object.
    FailingTicks failing;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.OnTimer = TNotifyEvent(&failing, &FailingTicks::Tick);
    int ticksAtFirstBox = -1;
    qsizetype boxesSeen = 0;
    // A plain QTimer, apart from the one under test. It fires inside the box's own loop too, which
    // is how the box gets closed while the code that opened it is still waiting.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        const QList<QMessageBox*> boxes = OpenBoxes();
        if (boxes.empty())
            return;
        if (ticksAtFirstBox < 0)
            ticksAtFirstBox = failing.ticks;
        // Waits for ten more failures after the box was first seen: if 2 ticks had run by then, it
        // goes on at 12. Only then does a single box show that the later errors opened none.
        if (failing.ticks < ticksAtFirstBox + 10)
            return;
        boxesSeen = boxes.size();
        // Both timers are stopped before the boxes are closed, since a further failing tick would
        // open a new box once the first is gone.
        watch.stop();
        timer.SetEnabled(false);
        for (QMessageBox* box : boxes)
            box->done(QMessageBox::Ok);
    });
    watch.start();
    // The wait runs the event loop in which the first failing tick opens its box. It ends when
    // boxes were counted and all are closed, or fails after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxesSeen > 0 && OpenBoxes().empty(); }, 10000));
    EXPECT_EQ(boxesSeen, 1);
}

// Qt's own code can raise while it handles an event (copying a huge log runs
// out of memory): the error is reported like any handler's, and does not end
// the program. The error is raised straight from the receiver's event(), since
// Qt's deeper dispatch frames are unwound without their cleanups.
TEST_F(ControlTest, ErrorInAToolkitEventHandlerIsReportedAndTheProgramGoesOn)
{
    class FailingObject : public QObject {
    public:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::User)
                throw std::runtime_error("the event failed");
            return QObject::event(event);
        }
    };
    FailingObject failing;
    ModalBoxCloser closer;
    QEvent event(QEvent::User);
    // sendEvent delivers at once and not through the queue, so the box has come and gone by the
    // time it returns.
    QCoreApplication::sendEvent(&failing, &event);
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, "the event failed");
}

TEST_F(ControlTest, ErrorOfAnUnknownKindIsReportedToo)
{
    ModalBoxCloser closer;
    // An int carries no message, so the box shows a fixed text instead.
    RunHandler([] { throw 42; });
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, "An error of an unknown kind occurred");
}

TEST_F(ControlTest, ErrorInAKeyHandlerSwallowsTheKey)
{
    struct Raiser {
        void KeyPress(TObject*, char&) { throw std::runtime_error("no keys"); }
    } raiser;
    // The handler throws before it has decided about the key, and an undecided key must not be
    // inserted: the edit stays empty.
    form_->Edit->OnKeyPress = TKeyPressEvent(&raiser, &Raiser::KeyPress);
    ModalBoxCloser closer;
    QTest::keyClicks(WidgetOf(*form_->Edit), "a");
    EXPECT_TRUE(closer.seen);
    EXPECT_EQ(form_->Edit->Text(), "");
}

TEST_F(ControlTest, MessageBoxHasTheTextCaptionAndOneOkButton)
{
    ModalBoxCloser closer;
    EXPECT_EQ(Application->MessageBox("Could not \xE9", "Com Error", MB_OK), IDOK);
    ASSERT_TRUE(closer.seen);
    EXPECT_EQ(closer.text, QString::fromUtf8("Could not é"));
    EXPECT_EQ(closer.caption, "Com Error");
    EXPECT_EQ(closer.buttonCount, 1);
    EXPECT_EQ(closer.icon, QMessageBox::NoIcon);
}

TEST(Application, CreateFormRunsOnCreateWithTheFormAndShowsTheMainForm)
{
    // Made through Application and not by the fixture, so that CreateForm is what shows the form
    // and runs OnCreate. CreateSender starts as null, and equals the form only if the handler ran
    // with it as the sender.
    TestForm* created = nullptr;
    Application->CreateForm(created);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->CreateSender, created);
    EXPECT_EQ(Application->MainForm(), created);
    EXPECT_TRUE(created->Visible());
    EXPECT_TRUE(WidgetOf(*created)->isVisible());
    // Deleting the main form must also clear Application's pointer to it, or later tests in this
    // process would find a form that no longer exists.
    delete created;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

}
