// The part of a LogDocument in view: its top row, the caret kept in sight, and keys and points turned into caret places.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "LogDocument.h"

// The keys that move the caret or edit the log, whatever the toolkit calls them.
enum class LogKey { Left, Right, Up, Down, PageUp, PageDown, Home, End, Backspace, Delete, Enter };

// A toolkit's code for a key and the LogKey it stands for.
struct KeyBinding {
    int code = 0;
    LogKey key = LogKey::Left;
};

std::optional<LogKey> LogKeyOf(std::span<const KeyBinding> bindings, int code);

// A selected stretch of a row in character cells: `count` characters from
// column `first`, and one cell more when the row's line break is selected.
struct RowSelection {
    int first = 0;
    int count = 0;
    int cells = 0;
};

// A row as it is drawn: its text with each control character, which has no
// glyph and may have no width, shown as a dot that keeps the columns after it
// in place; its line's colour as 0x00BBGGRR, or none for a system colour,
// which shows in the view's text colour; its selected stretch; and the pixel
// row of its top.
struct ShownRow {
    ByteString text;
    std::optional<LogColor> color;
    std::optional<RowSelection> selection;
    int y = 0;
};

// Latin-1's middle dot, which stands for control characters in a shown row.
inline constexpr char MiddleDot = '\xB7';

// Pixels of a cell's top-left corner in the view.
struct CellPoint {
    int x = 0;
    int y = 0;
};

// A scroll bar's range, page and position: `last` is the position that shows
// the log's end.
struct ScrollBarFigures {
    std::uint64_t last = 0;
    std::uint64_t page = 1;
    std::uint64_t position = 0;
};

// While the view shows the log's last row it follows new lines; once the user
// scrolls away, the line and row at its top stay there. A backend gives the
// view's height and keeps its scroll bar and picture in step when told; the
// scroll bar counts rows, scaled down when there are more rows than an int holds.
class LogViewport {
public:
    static constexpr int Margin = 2;

    LogViewport(int charWidth, int rowHeight) : charWidth_(charWidth), rowHeight_(rowHeight) {}
    virtual ~LogViewport() = default;
    LogViewport(const LogViewport&) = delete;
    LogViewport& operator=(const LogViewport&) = delete;

    const LogDocument& Document() const { return document_; }
    int CharWidth() const { return charWidth_; }
    int RowHeight() const { return rowHeight_; }
    // The pixel column where a row's character cell starts.
    int ColumnX(int column) const { return Margin + column * charWidth_; }
    // The row of the log at the top of the view.
    std::uint64_t TopRow() const;

    // Added lines reach the view once the backend runs DocumentChangeDue,
    // not once a line, so that a burst of lines costs about what the
    // document's appends cost.
    void Add(ByteString text);
    void InsertText(std::string_view text);
    void SelectAll();

protected:
    // The view's height in pixels, as it is now.
    virtual int ViewHeight() const = 0;
    virtual void SyncScrollBar() = 0;
    virtual void Redraw() = 0;
    // Asks for DocumentChangeDue once the event loop runs again.
    virtual void ScheduleDocumentChanged() = 0;

    void DocumentChangeDue();
    void SetCell(int charWidth, int rowHeight);
    void FitWidth(int pixels);
    void PressKey(LogKey key, bool extend, bool control);
    void MoveCaret(std::uint64_t position, bool extend);
    std::uint64_t PositionAtPoint(int x, int y) const;
    std::uint64_t VisibleRows() const;
    std::uint64_t LastTopRow() const;
    void ScrollToRow(std::uint64_t row);
    void DocumentChanged();
    // The rows that cross the view's pixel rows [top, bottom), control
    // characters shown as `dot`.
    std::vector<ShownRow> RowsToPaint(int top, int bottom, char dot) const;
    // Where the caret is drawn, while it is in view.
    std::optional<CellPoint> CaretCell() const;

    // The scroll bar's figures now, in its own units; sets the scale that
    // RowAtScrollBar reads back.
    ScrollBarFigures ScrollBar();
    // The top row for a scroll bar position; at its end the view follows.
    std::uint64_t RowAtScrollBar(int position, bool atEnd) const;
    bool HasSelection() const { return document_.SelStart() != document_.SelEnd(); }

    LogDocument document_;

private:
    void EnsureCaretVisible();
    ShownRow Shown(const LogRow& row, int y, char dot) const;
    std::optional<RowSelection> SelectionIn(const LogRow& row) const;

    // The view's top as a line and a row within it, so that lines added below
    // or a new width leave the same text at the top.
    std::size_t topLine_ = 0;
    std::size_t topRowOfLine_ = 0;
    bool following_ = true;
    bool changeScheduled_ = false;
    std::uint64_t scrollScale_ = 1;
    int charWidth_;
    int rowHeight_;
};
