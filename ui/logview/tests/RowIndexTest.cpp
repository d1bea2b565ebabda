// Scroll rows mapped to lines and rows within them, checked against counting every row from the top.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogDocument.h"
#include "RandomLog.h"
#include "RowName.h"
#include "RowWrap.h"

namespace {

// Every row of the log in order, found by walking each line from its start.
std::vector<LogRow> AllRows(const LogText& lines, std::size_t width)
{
    std::vector<LogRow> rows;
    for (std::size_t line = 0; line < lines.Count(); ++line) {
        const std::string_view text = lines.Line(line);
        std::size_t start = 0;
        // The loop has no condition of its own, so an empty line still yields one row, [0,0).
        // "abcdef" at width 5 yields [0,5) and [5,6).
        for (std::size_t row = 0;; ++row) {
            const std::size_t end = RowEnd(text, start, width);
            rows.push_back({line, row, start, end});
            if (end == text.size())
                break;
            start = end;
        }
    }
    return rows;
}

// Compares the index with the walked list in both directions: row number to line and columns, and
// line plus row within it back to the row number. The count is asserted first, so that the loop
// asks only for rows the index has.
void ExpectSameRows(const LogDocument& document)
{
    const RowIndex& index = document.Rows();
    const std::vector<LogRow> rows = AllRows(document.Lines(), index.Width());
    ASSERT_EQ(index.Count(), rows.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const LogRow row = index.At(n);
        ASSERT_EQ(row.line, rows[n].line) << "row " << n;
        ASSERT_EQ(row.row, rows[n].row) << "row " << n;
        ASSERT_EQ(row.begin, rows[n].begin) << "row " << n;
        ASSERT_EQ(row.end, rows[n].end) << "row " << n;
        ASSERT_EQ(index.FirstRow(row.line) + row.row, n);
        // The last row has no successor to ask for.
        if (n + 1 < rows.size()) {
            ASSERT_EQ(index.Next(row).begin, rows[n + 1].begin) << "row after " << n;
        }
    }
}

// Each column of each line is shown on the row whose columns hold it; a
// line's end is on its last row.
void ExpectColumnsOnTheirRows(const LogDocument& document)
{
    const RowIndex& index = document.Rows();
    for (const LogRow& row : AllRows(document.Lines(), index.Width())) {
        // Added to the bound below as 0 or 1, so a line's last row is also checked for the column
        // just past its text. "abcdef" at width 5 has columns 0 to 4 on row 0, and 5 and 6 on row
        // 1.
        const bool last = row.end == document.Lines().LineLength(row.line);
        for (std::size_t column = row.begin; column < row.end + last; ++column) {
            const LogRow found = index.RowOfColumn(row.line, column);
            ASSERT_EQ(found.row, row.row) << "line " << row.line << " column " << column;
            ASSERT_EQ(found.begin, row.begin);
        }
    }
}

struct RowCase {
    const char* name;
    unsigned seed;
    std::size_t lines;
    std::size_t width;
    // Used only by the test that changes the width of a filled log.
    std::size_t newWidth;
};

// The case's name alone, so that test names stay short in listings.
class RowIndexTest : public testing::TestWithParam<RowCase> {
protected:
    void AddRandomLines(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            document_.Add(RandomLine(random_));
    }

    // Seeded from the case, so a failing run can be repeated with the same lines.
    std::mt19937 random_{GetParam().seed};
    LogDocument document_;
};

TEST_P(RowIndexTest, MapsRowsAfterAppends)
{
    document_.SetWidth(GetParam().width);
    AddRandomLines(GetParam().lines);
    ExpectSameRows(document_);
    ExpectColumnsOnTheirRows(document_);
}

TEST_P(RowIndexTest, MapsRowsAfterAWidthChangeAndMoreAppends)
{
    document_.SetWidth(GetParam().width);
    AddRandomLines(GetParam().lines);
    // The log is already filled here, so rows mapped at the old width have to be mapped anew; the
    // appends that follow must then continue from the new mapping.
    document_.SetWidth(GetParam().newWidth);
    ExpectSameRows(document_);
    AddRandomLines(GetParam().lines / 2);
    ExpectSameRows(document_);
    ExpectColumnsOnTheirRows(document_);
}

TEST_P(RowIndexTest, MapsRowsAfterEditsInsideTheLog)
{
    document_.SetWidth(GetParam().width);
    AddRandomLines(GetParam().lines);
    const std::uint64_t length = document_.TextLength();
    // Selects a tenth of the text from a third of the way in, which the insertion replaces. Random
    // lines hold no line breaks, so the inserted text adds exactly two.
    document_.SetSelection(length / 3, length / 10);
    document_.InsertText("inserted\n" + RandomLine(random_) + "\nwith breaks");
    // The length is the one from before the edit, but half of it still lies inside the text, since
    // only about a tenth was taken out.
    document_.MoveCaret(length / 2, false);
    document_.DeleteBackward();
    ExpectSameRows(document_);
    ExpectColumnsOnTheirRows(document_);
}

// The widths cover rows of a single column, rows that merge when the log widens, and hex lines: 48
// columns hold 16 groups of three characters exactly, and 49 leave one column over.
INSTANTIATE_TEST_SUITE_P(Cases, RowIndexTest,
                         testing::Values(RowCase{"Wide", 1, 300, 160, 80},
                                         RowCase{"Narrow", 2, 300, 7, 3},
                                         RowCase{"WidthOne", 3, 60, 1, 2},
                                         RowCase{"NarrowToWide", 4, 300, 5, 400},
                                         RowCase{"HexPitch", 5, 300, 48, 49}),
                         RowName());

TEST(RowIndexTest, EmptyLogHasNoRowsAndAnEmptyLineHasOne)
{
    LogDocument document;
    EXPECT_EQ(document.Rows().Count(), 0u);
    document.Add("");
    EXPECT_EQ(document.Rows().Count(), 1u);
    EXPECT_EQ(document.Rows().At(0).end, 0u);
}

} // namespace
