// The log widget on the offscreen platform: typing, copying, mouse selection and where the view scrolls to.
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "LogView.h"
#include "RowName.h"

namespace {

// Drives a shown LogView with synthesized key, mouse and scroll-bar input and compares the
// resulting text, caret, selection, top row and pixels with expected values. The fixture gives a
// test its own view, sized, shown and focused before the body runs, and its helpers turn cells
// into mouse events and strings into key presses. Results are mostly read back through the view's
// document, whose lines TextOf joins into one string. The repaint cases reuse the fixture with
// parameters, while the focus test builds its own window. A QApplication has to exist before a
// widget is made, so main creates it ahead of running the tests.
std::string TextOf(const LogView& view)
{
    std::string text;
    const LogText& lines = view.Document().Lines();
    for (std::size_t line = 0; line < lines.Count(); ++line) {
        // The break goes before each line but the first, so the result has no trailing newline; an
        // empty log and a log of one empty line both give "".
        if (line > 0)
            text += '\n';
        text += lines.Line(line);
    }
    return text;
}

class LogViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The width decides how many columns a row holds, and the arrow-key test needs 300
        // characters to take exactly two rows at this size.
        view_.resize(1154, 255);
        view_.show();
        view_.setFocus();
        QApplication::processEvents();
    }

    // The middle of the character cell at a row and column of the view.
    QPoint Cell(int row, int column) const
    {
        // The x lies a quarter of the way into the cell, so rounding down and rounding to the
        // nearest character edge give the same column: with 8-pixel characters, column 2 is x =
        // 20.
        return {2 + column * view_.CharWidth() + view_.CharWidth() / 4, row * view_.RowHeight() + view_.RowHeight() / 2};
    }

    void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* viewport = view_.viewport();
        // Qt reports no causing button for a move; the buttons still held come from the caller,
        // who leaves the left one out on release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }

    // Key presses that carry the text, as a keyboard layout with these characters gives them.
    void Type(const QString& text)
    {
        for (const QChar character : text) {
            // The key code is unknown on purpose, so only the event's text can tell the view what
            // to insert.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
            QApplication::sendEvent(&view_, &press);
        }
    }

    void AddLines(int count, const char* prefix)
    {
        for (int i = 0; i < count; ++i)
            view_.Add(prefix + std::to_string(i));
        QApplication::processEvents();
    }

    // The top row when the view is scrolled to its end, counting only rows that fit whole: a
    // 255-pixel viewport with 17-pixel rows shows 15, so 200 rows give 185. The log must have at
    // least as many rows as fit, or the unsigned subtraction wraps around.
    std::uint64_t LastTopRow() const
    {
        const std::uint64_t visible = static_cast<std::uint64_t>(view_.viewport()->height() / view_.RowHeight());
        return view_.Document().Rows().Count() - visible;
    }

    LogView view_;
};

TEST_F(LogViewTest, TypingInsertsLatinTextAndEditsIt)
{
    QTest::keyClicks(&view_, "Hello");
    QTest::keyClick(&view_, Qt::Key_Return);
    // The euro sign has no Latin-1 code, so it is dropped, while é arrives as the single byte E9.
    Type(QString::fromUtf8("é€x"));
    EXPECT_EQ(TextOf(view_), "Hello\n\xE9x");
    // Three presses remove the x, the é and then the line break, which joins the empty second line
    // to the first.
    QTest::keyClick(&view_, Qt::Key_Backspace);
    QTest::keyClick(&view_, Qt::Key_Backspace);
    QTest::keyClick(&view_, Qt::Key_Backspace);
    EXPECT_EQ(TextOf(view_), "Hello");
    // Delete at the start leaves "ello"; Shift+Right then selects the e, and typing J replaces it.
    QTest::keyClick(&view_, Qt::Key_Home);
    QTest::keyClick(&view_, Qt::Key_Delete);
    QTest::keyClick(&view_, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClicks(&view_, "J");
    EXPECT_EQ(TextOf(view_), "Jllo");
}

// "abc", then a line of 300 x that wraps once at the view's width, then "def".
TEST_F(LogViewTest, ArrowsHomeAndEndMoveOverRowsAndShiftSelects)
{
    view_.Add("abc");
    view_.Add(std::string(300, 'x'));
    view_.Add("def");
    const std::uint64_t columns = view_.Document().Rows().Width();
    ASSERT_LT(columns, 300u);
    ASSERT_GT(columns * 2, 300u);
    // "abc" takes positions 0 to 2 and its line break position 3.
    const std::uint64_t xStart = 4;
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::uint64_t caret;
        std::uint64_t anchor;
    };
    // Each step starts from the caret and anchor the previous one left, so the order matters. With
    // 200 columns, End reaches 304 and Shift+Up goes one row back to 104, keeping the anchor at
    // 304. Left without Shift only collapses the selection to its start, 4, instead of moving on
    // to 3.
    const Step steps[] = {
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {Qt::Key_Right, Qt::NoModifier, 1, 1},
        {Qt::Key_Down, Qt::NoModifier, xStart + 1, xStart + 1},
        {Qt::Key_Down, Qt::NoModifier, xStart + columns + 1, xStart + columns + 1},
        {Qt::Key_End, Qt::NoModifier, xStart + 300, xStart + 300},
        {Qt::Key_Up, Qt::ShiftModifier, xStart + 300 - columns, xStart + 300},
        {Qt::Key_Home, Qt::ShiftModifier, xStart, xStart + 300},
        {Qt::Key_Left, Qt::NoModifier, xStart, xStart},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier, view_.Document().TextLength(), xStart},
        {Qt::Key_PageUp, Qt::NoModifier, 3, 3},
    };
    for (const Step& step : steps) {
        QTest::keyClick(&view_, step.key, step.modifiers);
        EXPECT_EQ(view_.Document().Caret(), step.caret) << "key " << step.key;
        EXPECT_EQ(view_.Document().Anchor(), step.anchor) << "key " << step.key;
    }
}

TEST_F(LogViewTest, SelectAllAndCopyPutTheTextOnTheClipboard)
{
    view_.Add("4F 4B 0D 0A ");
    view_.Add("Hello");
    QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4F 4B 0D 0A \nHello"));
}

TEST_F(LogViewTest, PastingSplitsLinesAtTheCaret)
{
    view_.Add("abcd");
    // A selection of length 0 just places the caret, here between b and c.
    view_.SetSelection(2, 0);
    QGuiApplication::clipboard()->setText(QStringLiteral("1\r\n2"));
    QTest::keyClick(&view_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(TextOf(view_), "ab1\n2cd");
}

TEST_F(LogViewTest, DraggingAndShiftClickingSelect)
{
    view_.Add("first line");
    view_.Add("second line");
    SendMouse(QEvent::MouseButtonPress, Cell(0, 2), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, Cell(1, 3), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, Cell(1, 3), Qt::NoButton);
    EXPECT_EQ(view_.Document().SelectedText(), "rst line\nsec");
    // A plain click drops the dragged selection and sets a new anchor at column 6; the Shift click
    // then extends from there to column 10, the end of the line.
    SendMouse(QEvent::MouseButtonPress, Cell(0, 6), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, Cell(0, 6), Qt::NoButton);
    SendMouse(QEvent::MouseButtonPress, Cell(0, 10), Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(QEvent::MouseButtonRelease, Cell(0, 10), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(view_.Document().SelectedText(), "line");
    EXPECT_TRUE(view_.hasFocus());
}

TEST_F(LogViewTest, FollowsTheEndWhileTheLastRowIsInView)
{
    AddLines(200, "line ");
    EXPECT_EQ(view_.TopRow(), LastTopRow());
    AddLines(50, "more ");
    EXPECT_EQ(view_.TopRow(), LastTopRow());
}

TEST_F(LogViewTest, KeepsTheTopRowWhenScrolledAway)
{
    AddLines(200, "line ");
    view_.verticalScrollBar()->setValue(40);
    EXPECT_EQ(view_.TopRow(), 40u);
    AddLines(50, "more ");
    EXPECT_EQ(view_.TopRow(), 40u);
    EXPECT_EQ(view_.verticalScrollBar()->value(), 40);
    // Scrolling back to the end makes the view follow new lines again.
    view_.verticalScrollBar()->setValue(view_.verticalScrollBar()->maximum());
    AddLines(5, "again ");
    EXPECT_EQ(view_.TopRow(), LastTopRow());
}

TEST_F(LogViewTest, KeepsTheTopLineWhenTheWidthChanges)
{
    for (int i = 0; i < 200; ++i)
        view_.Add(std::string(150, 'a' + i % 26));
    QApplication::processEvents();
    const std::size_t top = 100;
    view_.verticalScrollBar()->setValue(static_cast<int>(view_.Document().Rows().FirstRow(top)));
    view_.resize(400, 255);
    QApplication::processEvents();
    EXPECT_EQ(view_.TopRow(), view_.Document().Rows().FirstRow(top));
    EXPECT_GT(view_.Document().Rows().RowsOf(top), 1u);
}

TEST_F(LogViewTest, PaintsTheRowsInTheirLinesColors)
{
    // The colour value holds blue in its high byte and red in its low one, so this is pure blue.
    view_.SetColor(0xFF0000);
    view_.Add(std::string(10, 'M'));
    QImage image(view_.size(), QImage::Format_RGB32);
    // Starting from black means that the white found in the corner below must have been painted by
    // the view.
    image.fill(Qt::black);
    view_.viewport()->render(&image);
    bool blue = false;
    for (int x = 0; x < 10 * view_.CharWidth(); ++x) {
        for (int y = 0; y < view_.RowHeight(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // Smoothed glyph edges blend with the background, so one clearly blue pixel is enough.
            blue = blue || (pixel.blue() > 200 && pixel.red() < 80 && pixel.green() < 80);
        }
    }
    EXPECT_TRUE(blue);
    EXPECT_EQ(image.pixelColor(view_.viewport()->width() - 5, view_.viewport()->height() - 5), QColor(Qt::white));
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        // Returning false passes the event on, so the viewport still paints.
        return false;
    }
};

struct RepaintCase {
    const char* name;
    bool focused;
    std::uint64_t selStart, selLength;
    // A colour to set, or else the selection to make.
    bool setColor;
    // Read only when setColor is false.
    std::uint64_t newStart, newLength;
    bool repaints;
};

class LogViewRepaintTest : public LogViewTest, public testing::WithParamInterface<RepaintCase> {};

// What changes on screen is repainted; a caret nobody sees is moved without.
TEST_P(LogViewRepaintTest, RepaintsWhatTheChangeShows)
{
    const RepaintCase& c = GetParam();
    AddLines(3, "line ");
    if (!c.focused)
        view_.clearFocus();
    view_.SetSelection(c.selStart, c.selLength);
    // Lets the paints owed to the setup happen before the counter is installed, or they would be
    // counted as the change's own.
    QApplication::processEvents();
    PaintCounter counter;
    view_.viewport()->installEventFilter(&counter);
    if (c.setColor)
        view_.SetColor(0xFF0000);
    else
        view_.SetSelection(c.newStart, c.newLength);
    QApplication::processEvents();
    // Qt may merge or split updates, so only whether a paint came is compared, not how many.
    EXPECT_EQ(counter.paints > 0, c.repaints);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LogViewRepaintTest,
    testing::Values(RepaintCase{"Selecting", false, 0, 0, false, 2, 3, true},
                    RepaintCase{"ClearingASelection", false, 2, 3, false, 5, 0, true},
                    RepaintCase{"ColoringASelection", false, 0, 3, true, 0, 0, true},
                    RepaintCase{"CaretMovedWithTheFocus", true, 0, 0, false, 5, 0, true},
                    RepaintCase{"CaretMovedWithoutTheFocus", false, 0, 0, false, 5, 0, false},
                    RepaintCase{"ColorForTheNextTextOnly", true, 5, 0, true, 0, 0, false}),
    RowName());

TEST(LogViewFocusTest, TakesTheFocusByTabAndByClick)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* input = new QLineEdit(&window);
    auto* view = new LogView(&window);
    layout->addWidget(input);
    layout->addWidget(view);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
    // Moving the focus back first makes sure the last check sees the click's effect and not what
    // Tab left behind.
    input->setFocus();
    ASSERT_TRUE(input->hasFocus());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(view->hasFocus());
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no application object, so it also works where no display platform
    // can start.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
