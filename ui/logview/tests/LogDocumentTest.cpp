// The caret and the selection as positions in the whole text, on lines and on wrapped rows; colours of lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogDocument.h"

namespace {

// The low byte is red and the third byte is blue, the reverse of the usual RRGGBB notation.
constexpr LogColor Black = 0x000000;
constexpr LogColor Blue = 0xFF0000;
constexpr LogColor Red = 0x0000FF;

// "abcdef" and "gh" at width 4: rows "abcd", "ef", "gh"; positions 0..5, the
// line break at 6, then 7..8 and the end at 9.
class WrappedLogTest : public testing::Test {
protected:
    void SetUp() override
    {
        document_.SetWidth(4);
        document_.Add("abcdef");
        document_.Add("gh");
    }

    LogDocument document_;
};

struct PlaceCase {
    std::uint64_t position;
    std::size_t line;
    std::size_t column;
    // The row is counted from the top of the log, not within its line.
    std::uint64_t row;
    std::size_t rowColumn;
};

TEST_F(WrappedLogTest, PositionsMapToLinesAndRows)
{
    const std::vector<PlaceCase> cases{
        {0, 0, 0, 0, 0}, {3, 0, 3, 0, 3}, {4, 0, 4, 1, 0}, {6, 0, 6, 1, 2}, {7, 1, 0, 2, 0}, {9, 1, 2, 2, 2},
    };
    for (const PlaceCase& c : cases) {
        const TextPlace place = document_.PlaceOf(c.position);
        EXPECT_EQ(place.line, c.line) << "position " << c.position;
        EXPECT_EQ(place.column, c.column) << "position " << c.position;
        EXPECT_EQ(document_.PositionOf(place), c.position);
        const RowPlace row = document_.RowPlaceOf(c.position);
        EXPECT_EQ(row.row, c.row) << "position " << c.position;
        EXPECT_EQ(row.column, c.rowColumn) << "position " << c.position;
    }
}

TEST_F(WrappedLogTest, RowsAndColumnsMapToPositions)
{
    struct Case {
        std::uint64_t row;
        std::size_t column;
        std::uint64_t position;
    };
    // Column 4 of row 0 would be position 4, which is shown at the start of row 1. A place past
    // the end of a wrapped row therefore gives 3, so that the caret stays on the row that was
    // asked for.
    const std::vector<Case> cases{
        {0, 0, 0},  // start of the log
        {0, 2, 2},
        {0, 9, 3},  // past a wrapped row: before its last character
        {1, 9, 6},  // past a line's last row: its end
        {2, 1, 8},
        {3, 0, 9},  // below the last row: the end of the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(document_.PositionAt({c.row, c.column}), c.position) << "row " << c.row << " column " << c.column;
}

TEST_F(WrappedLogTest, SelectionAcrossRowsAndLinesCopiesWithLineBreaks)
{
    struct Case {
        std::uint64_t start;
        std::uint64_t length;
        const char* text;
    };
    // A line break counts as one position and a wrap as none: {5, 3} takes "f", the break and "g",
    // while {2, 3} runs over the wrap between "d" and "e" without adding anything.
    const std::vector<Case> cases{
        {2, 3, "cde"},     // across a wrapped row
        {2, 5, "cdef\n"},  // up to and with the line break
        {5, 3, "f\ng"},
        {0, 9, "abcdef\ngh"},
        {7, 100, "gh"},    // clamped to the text
        {4, 0, ""},
    };
    for (const Case& c : cases) {
        document_.SetSelection(c.start, c.length);
        EXPECT_EQ(document_.SelectedText(), c.text) << "start " << c.start << " length " << c.length;
    }
}

TEST_F(WrappedLogTest, ExtendingKeepsTheAnchor)
{
    // The first move puts anchor and caret at 8, and the second moves the caret alone. The
    // selection is then [3, 8) with the caret at its start: "def", the line break and "g".
    document_.MoveCaret(8, false);
    document_.MoveCaret(3, true);
    EXPECT_EQ(document_.Anchor(), 8u);
    EXPECT_EQ(document_.SelStart(), 3u);
    EXPECT_EQ(document_.SelectedText(), "def\ng");
    document_.MoveCaret(1, false);
    EXPECT_EQ(document_.SelStart(), document_.SelEnd());
}

TEST_F(WrappedLogTest, SelectAllSelectsTheWholeText)
{
    document_.SelectAll();
    EXPECT_EQ(document_.SelStart(), 0u);
    EXPECT_EQ(document_.SelEnd(), document_.TextLength());
    EXPECT_EQ(document_.SelectedText(), "abcdef\ngh");
}

TEST(LogAddTest, AddsLinesAfterALineBreakAndLeavesTheCaret)
{
    LogDocument document;
    document.Add("Hello");
    EXPECT_EQ(document.TextLength(), 5u);
    document.MoveCaret(document.TextLength(), false);
    document.Add("");
    document.Add("4F 4B 0D 0A ");
    EXPECT_EQ(document.Lines().Count(), 3u);
    // The first line, the break before the empty line, the empty line, the break before the third
    // line, and its 12 characters, the trailing space included.
    EXPECT_EQ(document.TextLength(), 5u + 1 + 0 + 1 + 12);
    EXPECT_EQ(document.Caret(), 5u);
}

TEST(LogColorTest, AddedLinesTakeTheInsertionColor)
{
    LogDocument document;
    document.SetColor(Blue);
    document.Add("sent");
    // The colour has to be set after the move, because moving the caret takes over the colour of
    // the line it lands on, here the blue of "sent". Setting black with nothing selected must then
    // leave that line blue.
    document.MoveCaret(document.TextLength(), false);
    document.SetColor(Black);
    document.Add("received");
    EXPECT_EQ(document.Lines().Color(0), Blue);
    EXPECT_EQ(document.Lines().Color(1), Black);
}

TEST(LogColorTest, MovingTheCaretTakesTheColorOfItsLine)
{
    LogDocument document;
    document.SetColor(Blue);
    document.Add("sent");
    document.SetColor(Black);
    document.Add("received");
    // Black was set last, but the move into "sent" brings blue back, so the typed "xy" leaves its
    // line as it was.
    document.MoveCaret(2, false);
    EXPECT_EQ(document.InsertionColor(), Blue);
    document.InsertText("xy");
    EXPECT_EQ(document.Lines().Color(0), Blue);
    EXPECT_EQ(document.Lines().Color(1), Black);
}

TEST(LogColorTest, TypedTextGivesItsLinesTheInsertionColor)
{
    LogDocument document;
    document.Add("one");
    document.Add("two");
    document.MoveCaret(1, false);
    document.SetColor(Red);
    // The text splits "one" into "oA", "B" and "Cne". All three turn red, even where they hold
    // older characters, and "two" keeps the black it was added with.
    document.InsertText("A\nB\nC");
    const std::vector<LogColor> colors{Red, Red, Red, Black};
    ASSERT_EQ(document.Lines().Count(), colors.size());
    for (std::size_t line = 0; line < colors.size(); ++line)
        EXPECT_EQ(document.Lines().Color(line), colors[line]) << "line " << line;
}

TEST(LogColorTest, ColoringASelectionColorsTheWholeLinesItTouches)
{
    LogDocument document;
    for (const char* line : {"one", "two", "three", "four"})
        document.Add(line);
    document.SetSelection(5, 6);  // "wo\nthr"
    document.SetColor(Blue);
    const std::vector<LogColor> colors{Black, Blue, Blue, Black};
    for (std::size_t line = 0; line < colors.size(); ++line)
        EXPECT_EQ(document.Lines().Color(line), colors[line]) << "line " << line;
}

} // namespace
