// The rows a view paints: which rows cross a band of pixels, and each as drawn, in its text, colour and selection.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LogViewport.h"

namespace {

constexpr int CellWidth = 8;
constexpr int CellHeight = 10;

// A view ten rows high that keeps no scroll bar and no picture.
class PaintedViewport : public LogViewport {
public:
    // A margin on both sides and four cells between them make the width exactly four columns,
    // which the expected rows of these tests rely on.
    PaintedViewport() : LogViewport(CellWidth, CellHeight) { FitWidth(2 * Margin + 4 * CellWidth); }

    using LogViewport::RowsToPaint;

    void Select(std::uint64_t start, std::uint64_t length) { document_.SetSelection(start, length); }
    void SetColor(LogColor color) { document_.SetColor(color); }

private:
    // A hundred pixels, more than the rows of any log here fill.
    int ViewHeight() const override { return 10 * CellHeight; }
    void SyncScrollBar() override {}
    void Redraw() override {}
    void ScheduleDocumentChanged() override {}
};

std::vector<std::string> TextsOf(const std::vector<ShownRow>& rows)
{
    std::vector<std::string> texts;
    for (const ShownRow& row : rows)
        texts.emplace_back(row.text);
    return texts;
}

std::vector<int> TopsOf(const std::vector<ShownRow>& rows)
{
    std::vector<int> tops;
    for (const ShownRow& row : rows)
        tops.push_back(row.y);
    return tops;
}

class LogPaintTest : public testing::Test {
protected:
    // Rows "abcd", "ef", "ghij", "kl" and "mn": two lines wrapped at four columns, and a third.
    void SetUp() override
    {
        view_.Add("abcdef");
        view_.Add("ghijkl");
        view_.Add("mn");
    }

    PaintedViewport view_;
};

TEST_F(LogPaintTest, PaintsTheRowsThatCrossTheBand)
{
    // The band runs from 13 to 31. It starts inside the row at 10 and reaches one pixel into the
    // row at 30, so both are painted whole, with their own tops and not the band's.
    const std::vector<ShownRow> rows = view_.RowsToPaint(CellHeight + 3, 3 * CellHeight + 1, '.');
    EXPECT_EQ(TextsOf(rows), (std::vector<std::string>{"ef", "ghij", "kl"}));
    EXPECT_EQ(TopsOf(rows), (std::vector<int>{CellHeight, 2 * CellHeight, 3 * CellHeight}));
}

TEST_F(LogPaintTest, StopsAtTheLastRowAndPaintsNothingBelowIt)
{
    EXPECT_EQ(TextsOf(view_.RowsToPaint(-5, 10 * CellHeight, '.')),
              (std::vector<std::string>{"abcd", "ef", "ghij", "kl", "mn"}));
    // The fifth row covers pixels 40 to 49, so a band from 50 on meets no row.
    EXPECT_TRUE(view_.RowsToPaint(5 * CellHeight, 10 * CellHeight, '.').empty());
}

TEST(LogPaintEmptyTest, AnEmptyLogPaintsNoRows)
{
    PaintedViewport view;
    EXPECT_TRUE(view.RowsToPaint(0, 10 * CellHeight, '.').empty());
}

TEST(LogPaintTextTest, ShowsControlCharactersAsTheDotAndKeepsTheRest)
{
    PaintedViewport view;
    // The first three bytes are given with a length because one of them is zero. At four columns
    // the ten bytes make rows of four, four and two; the bytes 0xA0 and 0xFF are shown as they
    // are.
    view.Add(std::string("a\0\x1F", 3) + " \x7F\x80\x9F\xA0\xFF~");
    EXPECT_EQ(TextsOf(view.RowsToPaint(0, 10 * CellHeight, '*')),
              (std::vector<std::string>{"a** ", "***\xA0", "\xFF~"}));
}

TEST(LogPaintColorTest, ShowsALinesOwnColorAndLeavesSystemColorsToTheView)
{
    PaintedViewport view;
    view.SetColor(0x00FF8000);
    view.Add("own");
    view.SetColor(0x80000008);
    view.Add("system");
    view.SetColor(0x80000005);
    view.Add("other");
    const std::vector<ShownRow> rows = view.RowsToPaint(0, 10 * CellHeight, '.');
    // "own" takes one row, while "system" and "other" wrap into two each, so rows 1 and 3 are the
    // first rows of the second and third line.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].color, std::optional<LogColor>(0x00FF8000));
    EXPECT_EQ(rows[1].color, std::nullopt);
    EXPECT_EQ(rows[3].color, std::nullopt);
}

TEST_F(LogPaintTest, MarksTheSelectedStretchOfEachRow)
{
    // Positions 5 to 9 are "f", the line break and "ghi". In the row "ef" one character is
    // selected but two cells are marked, the second for the break. The row "ghij" is wrapped and
    // has no break, so count and cells are both three.
    view_.Select(5, 5);
    const std::vector<ShownRow> rows = view_.RowsToPaint(0, 10 * CellHeight, '.');
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_FALSE(rows[0].selection);
    ASSERT_TRUE(rows[1].selection);
    EXPECT_EQ((std::vector<int>{rows[1].selection->first, rows[1].selection->count, rows[1].selection->cells}),
              (std::vector<int>{1, 1, 2}));
    ASSERT_TRUE(rows[2].selection);
    EXPECT_EQ((std::vector<int>{rows[2].selection->first, rows[2].selection->count, rows[2].selection->cells}),
              (std::vector<int>{0, 3, 3}));
    EXPECT_FALSE(rows[3].selection);
}

}
