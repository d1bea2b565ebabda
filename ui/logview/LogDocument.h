// The log as an editable document: its lines and rows, the caret, the selection and the insertion colour.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ByteString.h"
#include "LogText.h"
#include "RowIndex.h"

// A place in the text as a line and a column within it.
struct TextPlace {
    std::size_t line = 0;
    std::size_t column = 0;
};

// A place on the screen as a row of the log and a column within that row.
struct RowPlace {
    std::uint64_t row = 0;
    std::size_t column = 0;
};

// Behaves as a rich edit does for a log: Add appends a line, the caret and the
// selection are positions in the whole text (a line break counts one), typed
// and pasted text replaces the selection. Colours belong to whole lines:
// setting a colour with a selection colours every line the selection touches,
// and a line that text is inserted into takes the insertion colour. Moving the
// caret makes the insertion colour that of the caret's line.
class LogDocument {
public:
    LogDocument() : rows_(lines_) {}
    LogDocument(const LogDocument&) = delete;
    LogDocument& operator=(const LogDocument&) = delete;

    const LogText& Lines() const { return lines_; }
    const RowIndex& Rows() const { return rows_; }
    std::uint64_t TextLength() const { return lines_.TextLength(); }

    // A new last line in the insertion colour, after a line break unless the
    // log has no lines. The caret and the selection stay where they are. A
    // long line's buffer is taken over, so moving one in copies nothing.
    void Add(ByteString text);
    void SetWidth(std::size_t columns) { rows_.SetWidth(columns); }

    std::uint64_t Caret() const { return caret_; }
    std::uint64_t Anchor() const { return anchor_; }
    std::uint64_t SelStart() const { return std::min(caret_, anchor_); }
    std::uint64_t SelEnd() const { return std::max(caret_, anchor_); }
    // Selects [start, start + length) with the caret at its end; clamped to the text.
    void SetSelection(std::uint64_t start, std::uint64_t length);
    // Moves the caret; with `extend` the anchor stays, so the selection grows or shrinks.
    void MoveCaret(std::uint64_t position, bool extend);
    void SelectAll();
    // The text of [start, end), clamped to the text, with "\n" for each line
    // break; it reads only the lines the stretch covers.
    ByteString TextBetween(std::uint64_t start, std::uint64_t end) const;
    // The selected text, as above.
    ByteString SelectedText() const { return TextBetween(SelStart(), SelEnd()); }

    TextPlace PlaceOf(std::uint64_t position) const;
    std::uint64_t PositionOf(TextPlace place) const;
    RowPlace RowPlaceOf(std::uint64_t position) const;
    // The position shown at a row and column: a column past a row's end means
    // its end, which for a row that is not its line's last is its last character.
    std::uint64_t PositionAt(RowPlace place) const;

    LogColor InsertionColor() const { return insertionColor_; }
    // With an empty selection, sets the colour of what is inserted or added
    // next; with a selection, colours the lines it touches.
    void SetColor(LogColor color);

    // Replaces the selection with the text; each "\n" in it breaks the line.
    void InsertText(std::string_view text);
    // Delete: the selection, else the character or line break after the caret.
    void DeleteForward();
    // Backspace: the selection, else the character or line break before the caret.
    void DeleteBackward();

private:
    void DeleteRange(std::uint64_t from, std::uint64_t to);
    void TakeColorAtCaret();
    void InsertLines(TextPlace at, std::string_view text);

    LogText lines_;
    RowIndex rows_;
    std::uint64_t caret_ = 0;
    std::uint64_t anchor_ = 0;
    LogColor insertionColor_ = 0;
};
