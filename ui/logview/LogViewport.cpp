// The part of a LogDocument in view: its top row, the caret kept in sight, and keys and points turned into caret places.
#include "LogViewport.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <utility>

#include "Color.h"

namespace {

// A column past any row's end, which PositionAt takes as the row's end.
constexpr std::size_t EndOfRow = std::numeric_limits<std::size_t>::max();

// Covers 0x00 to 0x1F and 0x7F to 0x9F. The code must come in unsigned: as a negative char, a
// letter such as 0xE9 would pass the first test.
bool IsControl(unsigned char code)
{
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

}

// The first binding with the code wins; a code without one gives nullopt.
std::optional<LogKey> LogKeyOf(std::span<const KeyBinding> bindings, int code)
{
    for (const KeyBinding& binding : bindings) {
        if (binding.code == code)
            return binding.key;
    }
    return std::nullopt;
}

std::uint64_t LogViewport::TopRow() const
{
    // While following, the top is worked out from the present row count and view height, not from
    // the stored line, which may lag behind lines just added.
    if (following_)
        return LastTopRow();
    return document_.Rows().FirstRow(topLine_) + topRowOfLine_;
}

void LogViewport::Add(ByteString text)
{
    document_.Add(std::move(text));
    // One pending request serves a whole burst: further lines only go into the document until
    // DocumentChangeDue clears the flag.
    if (changeScheduled_)
        return;
    changeScheduled_ = true;
    ScheduleDocumentChanged();
}

void LogViewport::InsertText(std::string_view text)
{
    document_.InsertText(text);
    DocumentChanged();
    EnsureCaretVisible();
}

void LogViewport::SelectAll()
{
    document_.SelectAll();
    Redraw();
}

void LogViewport::DocumentChangeDue()
{
    changeScheduled_ = false;
    DocumentChanged();
}

void LogViewport::SetCell(int charWidth, int rowHeight)
{
    // Both sizes are divided by elsewhere, so neither may be zero.
    charWidth_ = std::max(1, charWidth);
    rowHeight_ = std::max(1, rowHeight);
}

void LogViewport::FitWidth(int pixels)
{
    // The margin is taken off both sides: 805 pixels at 8 a character give (805 - 4) / 8 = 100
    // columns.
    const int columns = (pixels - 2 * Margin) / charWidth_;
    document_.SetWidth(static_cast<std::size_t>(std::max(1, columns)));
    DocumentChanged();
}

// Each key's case is the whole of what it does; the edits go on past the
// switch to keep the view on the changed text.
void LogViewport::PressKey(LogKey key, bool extend, bool control)
{
    const std::uint64_t caret = document_.Caret();
    const bool selected = HasSelection();
    const RowPlace place = document_.RowPlaceOf(caret);
    const std::uint64_t page = VisibleRows();
    switch (key) {
    case LogKey::Left:
        // Without extend, a selection collapses to its near end instead of moving the caret one
        // further; at 0 the caret stays, as the unsigned position would wrap.
        return MoveCaret(selected && !extend ? document_.SelStart() : caret - (caret > 0), extend);
    case LogKey::Right:
        return MoveCaret(selected && !extend ? document_.SelEnd() : caret + 1, extend);
    case LogKey::Up:
        // The column is that of the caret's present row; none is remembered, so passing through a
        // shorter row loses the old one.
        return MoveCaret(place.row == 0 ? 0 : document_.PositionAt({place.row - 1, place.column}), extend);
    case LogKey::Down:
        return MoveCaret(document_.PositionAt({place.row + 1, place.column}), extend);
    case LogKey::PageUp:
        // Taking off at most the row itself stops at 0: top 5 with a page of 20 gives 0. The view
        // scrolls by the page as the caret does, which keeps the caret's height in the view where
        // neither meets an end of the log.
        ScrollToRow(TopRow() - std::min(TopRow(), page));
        return MoveCaret(document_.PositionAt({place.row - std::min(place.row, page), place.column}), extend);
    case LogKey::PageDown:
        ScrollToRow(TopRow() + page);
        return MoveCaret(document_.PositionAt({place.row + page, place.column}), extend);
    case LogKey::Home:
        return MoveCaret(control ? 0 : document_.PositionAt({place.row, 0}), extend);
    case LogKey::End:
        return MoveCaret(control ? document_.TextLength() : document_.PositionAt({place.row, EndOfRow}), extend);
    case LogKey::Backspace:
        document_.DeleteBackward();
        break;
    case LogKey::Delete:
        document_.DeleteForward();
        break;
    case LogKey::Enter:
        document_.InsertText("\n");
        break;
    }
    // The stored top must fit the edited text before the caret's row is compared with it.
    DocumentChanged();
    EnsureCaretVisible();
}

void LogViewport::MoveCaret(std::uint64_t position, bool extend)
{
    document_.MoveCaret(position, extend);
    EnsureCaretVisible();
    Redraw();
}

std::uint64_t LogViewport::PositionAtPoint(int x, int y) const
{
    // Division rounds toward zero, so a point just above the view would count as its first row; -1
    // picks the row above instead.
    const int rowsDown = y < 0 ? -1 : y / rowHeight_;
    const std::uint64_t top = TopRow();
    const std::uint64_t row = rowsDown < 0 ? top - (top > 0) : top + static_cast<std::uint64_t>(rowsDown);
    // Half a cell is added so that a point goes to the nearer edge of a character: with cells of
    // 8, x = 13 gives column 1 and x = 14 gives column 2.
    const int column = std::max(0, (x - Margin + charWidth_ / 2) / charWidth_);
    return document_.PositionAt({row, static_cast<std::size_t>(column)});
}

std::uint64_t LogViewport::VisibleRows() const
{
    // Counts whole rows only, but at least one, so that paging moves even in a view lower than a
    // row.
    return static_cast<std::uint64_t>(std::max(1, ViewHeight() / rowHeight_));
}

std::uint64_t LogViewport::LastTopRow() const
{
    const std::uint64_t rows = document_.Rows().Count();
    return rows > VisibleRows() ? rows - VisibleRows() : 0;
}

void LogViewport::ScrollToRow(std::uint64_t row)
{
    row = std::min(row, LastTopRow());
    if (document_.Rows().Count() == 0) {
        topLine_ = 0;
        topRowOfLine_ = 0;
    } else {
        const LogRow top = document_.Rows().At(row);
        topLine_ = top.line;
        topRowOfLine_ = top.row;
    }
    // Reaching the end by any route turns following on again, and a log that fits the view is
    // always at its end.
    following_ = row == LastTopRow();
    SyncScrollBar();
    Redraw();
}

void LogViewport::EnsureCaretVisible()
{
    const std::uint64_t row = document_.RowPlaceOf(document_.Caret()).row;
    const std::uint64_t top = TopRow();
    // Scrolls no further than needed: with top 10 and 20 rows visible, a caret in row 35 makes the
    // top 16, so that row 35 is the last whole row.
    if (row < top)
        ScrollToRow(row);
    else if (row >= top + VisibleRows())
        ScrollToRow(row - VisibleRows() + 1);
}

// Keeps the top line and row where they are unless the view follows the end;
// an edit may have removed them, and then the nearest that is left serves.
void LogViewport::DocumentChanged()
{
    const LogText& lines = document_.Lines();
    if (lines.Count() == 0) {
        topLine_ = 0;
        topRowOfLine_ = 0;
    } else {
        // The line is clamped first because its row count is read next. A line has at least one
        // row, so the subtraction cannot wrap; if a new width cuts a line from 6 rows to 3, a top
        // row of 5 becomes 2.
        topLine_ = std::min(topLine_, lines.Count() - 1);
        topRowOfLine_ = std::min(topRowOfLine_, document_.Rows().RowsOf(topLine_) - 1);
    }
    if (following_ || TopRow() > LastTopRow())
        ScrollToRow(LastTopRow());
    else
        SyncScrollBar();
    Redraw();
}

std::optional<RowSelection> LogViewport::SelectionIn(const LogRow& row) const
{
    const LogText& lines = document_.Lines();
    // The row is put into whole-text positions, so that its overlap with the selection is a plain
    // max and min.
    const std::uint64_t rowStart = lines.LineStart(row.line) + row.begin;
    const std::uint64_t rowEnd = rowStart + (row.end - row.begin);
    const std::uint64_t from = std::max(document_.SelStart(), rowStart);
    const std::uint64_t to = std::min(document_.SelEnd(), rowEnd);
    // A selected line break shows as one selected cell after the line's end.
    const bool breakSelected = row.end == lines.LineLength(row.line) && row.line + 1 < lines.Count()
        && document_.SelStart() <= rowEnd && document_.SelEnd() > rowEnd;
    // No character of the row is selected, yet its line break may be, as on an empty line inside a
    // selection.
    if (from >= to && !breakSelected)
        return std::nullopt;
    // For "abc" at position 0, selecting [1, 4) gives first 1, count 2, cells 3; selecting only
    // the break, [3, 4), gives first 3, count 0, cells 1.
    const auto first = static_cast<int>(from >= to ? rowEnd - rowStart : from - rowStart);
    const int count = from >= to ? 0 : static_cast<int>(to - from);
    return RowSelection{first, count, count + breakSelected};
}

std::vector<ShownRow> LogViewport::RowsToPaint(int top, int bottom, char dot) const
{
    std::vector<ShownRow> shown;
    const RowIndex& rows = document_.Rows();
    const std::uint64_t first = TopRow() + static_cast<std::uint64_t>(std::max(0, top) / rowHeight_);
    if (first >= rows.Count())
        return shown;
    LogRow row = rows.At(first);
    // Starts at the top of the row that `top` falls in, which may lie above it: with rows of 16,
    // top 40 starts at y = 32.
    for (int y = static_cast<int>(first - TopRow()) * rowHeight_; y < bottom; y += rowHeight_) {
        shown.push_back(Shown(row, y, dot));
        // Next hands back the same row at the log's end, which is what stops the loop when the
        // text ends above `bottom`.
        const LogRow next = rows.Next(row);
        if (next.line == row.line && next.row == row.row)
            break;
        row = next;
    }
    return shown;
}

ShownRow LogViewport::Shown(const LogRow& row, int y, char dot) const
{
    const LogText& lines = document_.Lines();
    ByteString text(lines.Line(row.line).substr(row.begin, row.end - row.begin));
    for (char& character : text) {
        if (IsControl(static_cast<unsigned char>(character)))
            character = dot;
    }
    const LogColor color = lines.Color(row.line);
    const std::optional<LogColor> own = IsSystemColor(color) ? std::nullopt : std::optional(color & 0x00FFFFFF);
    return {std::move(text), own, SelectionIn(row), y};
}

std::optional<CellPoint> LogViewport::CaretCell() const
{
    const RowPlace place = document_.RowPlaceOf(document_.Caret());
    const std::uint64_t top = TopRow();
    // One row beyond the whole ones is allowed, so that a caret in a partly shown bottom row is
    // drawn too.
    if (place.row < top || place.row >= top + VisibleRows() + 1)
        return std::nullopt;
    return CellPoint{ColumnX(static_cast<int>(place.column)), static_cast<int>(place.row - top) * rowHeight_};
}

ScrollBarFigures LogViewport::ScrollBar()
{
    const std::uint64_t last = LastTopRow();
    // The smallest scale that surely fits an int: a last row of 5,000,000,000 gives 2 + 1 = 3, and
    // so a last position of 1,666,666,666.
    scrollScale_ = last / INT_MAX + 1;
    return {last / scrollScale_, std::max<std::uint64_t>(1, VisibleRows() / scrollScale_),
            (following_ ? last : TopRow()) / scrollScale_};
}

std::uint64_t LogViewport::RowAtScrollBar(int position, bool atEnd) const
{
    // Scaling rounds down, so the last position times 3 in that case would be 4,999,999,998, short
    // of the end; atEnd returns the exact row, with which ScrollToRow starts following.
    return atEnd ? LastTopRow() : static_cast<std::uint64_t>(position) * scrollScale_;
}
