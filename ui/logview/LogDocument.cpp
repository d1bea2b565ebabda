// The log as an editable document: its lines and rows, the caret, the selection and the insertion colour.
#include "LogDocument.h"

// Edits the text in lines_ and keeps the wrapped rows in rows_ in step: after the lines change,
// Splice names the first line affected, how many lines there were and how many replace them.
// Positions count characters of the whole text, a line break as one, and are turned into line and
// column by PlaceOf. The selection lies between anchor_ and caret_, and is empty when they are
// equal. Moving the caret takes over its line's colour for later insertions, while Add leaves
// caret and selection where they are.
void LogDocument::Add(ByteString text)
{
    lines_.Append(std::move(text), insertionColor_);
    rows_.Splice(lines_.Count() - 1, 0, 1);
}

void LogDocument::SetSelection(std::uint64_t start, std::uint64_t length)
{
    const std::uint64_t end = TextLength();
    anchor_ = std::min(start, end);
    // Compares with the room left instead of adding first, so a huge length cannot wrap: with 20
    // characters and start 5, any length above 15 ends at 20.
    caret_ = length > end - anchor_ ? end : anchor_ + length;
    TakeColorAtCaret();
}

void LogDocument::MoveCaret(std::uint64_t position, bool extend)
{
    caret_ = std::min(position, TextLength());
    if (!extend)
        anchor_ = caret_;
    TakeColorAtCaret();
}

void LogDocument::SelectAll()
{
    anchor_ = 0;
    caret_ = TextLength();
    TakeColorAtCaret();
}

ByteString LogDocument::TextBetween(std::uint64_t start, std::uint64_t end) const
{
    end = std::min(end, TextLength());
    ByteString text;
    if (start >= end)
        return text;
    const TextPlace from = PlaceOf(start);
    const TextPlace to = PlaceOf(end);
    text.reserve(static_cast<std::size_t>(end - start));
    for (std::size_t line = from.line; line <= to.line; ++line) {
        const std::string_view whole = lines_.Line(line);
        const std::size_t begin = line == from.line ? from.column : 0;
        const std::size_t stop = line == to.line ? to.column : whole.size();
        if (line != from.line)
            text += '\n';
        text.append(whole.substr(begin, stop - begin));
    }
    return text;
}

TextPlace LogDocument::PlaceOf(std::uint64_t position) const
{
    if (lines_.Count() == 0)
        return {};
    const std::size_t line = lines_.LineAt(position);
    return {line, static_cast<std::size_t>(position - lines_.LineStart(line))};
}

std::uint64_t LogDocument::PositionOf(TextPlace place) const
{
    if (lines_.Count() == 0)
        return 0;
    return lines_.LineStart(place.line) + std::min(place.column, lines_.LineLength(place.line));
}

RowPlace LogDocument::RowPlaceOf(std::uint64_t position) const
{
    if (lines_.Count() == 0)
        return {};
    const TextPlace place = PlaceOf(position);
    const LogRow row = rows_.RowOfColumn(place.line, place.column);
    // Column 25 in a line's second row, which begins at column 20, becomes column 5 of the row
    // after the line's first.
    return {rows_.FirstRow(place.line) + row.row, place.column - row.begin};
}

std::uint64_t LogDocument::PositionAt(RowPlace place) const
{
    if (place.row >= rows_.Count())
        return TextLength();
    const LogRow row = rows_.At(place.row);
    const bool lastOfLine = row.row + 1 == rows_.RowsOf(row.line);
    // Past the end of a wrapped row the caret stays on that row, before its
    // last character: the end itself is shown at the start of the next row.
    const std::size_t widest = row.end - row.begin - (lastOfLine ? 0 : 1);
    // If the row spans columns 20 to 30 of its line, a place at column 50 gives column 29, or 30
    // on the line's last row.
    return lines_.LineStart(row.line) + row.begin + std::min(place.column, widest);
}

void LogDocument::SetColor(LogColor color)
{
    insertionColor_ = color;
    if (caret_ == anchor_)
        return;
    // Colour belongs to whole lines, so a line that the selection covers only in part is
    // recoloured entirely.
    const std::size_t last = PlaceOf(SelEnd()).line;
    for (std::size_t line = PlaceOf(SelStart()).line; line <= last; ++line)
        lines_.SetColor(line, color);
}

void LogDocument::InsertText(std::string_view text)
{
    if (caret_ != anchor_)
        DeleteRange(SelStart(), SelEnd());
    // Checked after the deletion, which may itself have removed the last line; InsertLines needs a
    // line to work on.
    if (lines_.Count() == 0) {
        lines_.Insert(0, {}, insertionColor_);
        rows_.Splice(0, 0, 1);
    }
    InsertLines(PlaceOf(caret_), text);
    // Holds because a "\n" in the text is one character here and one position in the log.
    caret_ += text.size();
    anchor_ = caret_;
}

void LogDocument::DeleteForward()
{
    if (caret_ != anchor_)
        DeleteRange(SelStart(), SelEnd());
    else if (caret_ < TextLength())
        DeleteRange(caret_, caret_ + 1);
}

void LogDocument::DeleteBackward()
{
    if (caret_ != anchor_)
        DeleteRange(SelStart(), SelEnd());
    else if (caret_ > 0)
        DeleteRange(caret_ - 1, caret_);
}

void LogDocument::DeleteRange(std::uint64_t from, std::uint64_t to)
{
    // Both places are taken before any edit, since the edits shift later positions.
    const TextPlace first = PlaceOf(from);
    const TextPlace last = PlaceOf(to);
    if (first.line == last.line) {
        lines_.Replace(first.line, first.column, last.column, {});
    } else {
        lines_.Replace(last.line, 0, last.column, {});
        lines_.Replace(first.line, first.column, lines_.LineLength(first.line), {});
        lines_.Erase(first.line + 1, last.line - first.line - 1);
        lines_.Join(first.line);
    }
    rows_.Splice(first.line, last.line - first.line + 1, 1);
    // A log whose text is all gone has no lines, so that the next Add starts
    // the text instead of following a line break.
    if (lines_.Count() == 1 && lines_.TextLength() == 0) {
        lines_.Erase(0, 1);
        rows_.Splice(0, 1, 0);
    }
    caret_ = from;
    anchor_ = from;
}

// Inserts at the place: the text up to its first "\n" joins the line there,
// every further "\n" starts a new line, and the line's rest follows the text.
void LogDocument::InsertLines(TextPlace at, std::string_view text)
{
    std::size_t line = at.line;
    std::size_t breakAt = text.find('\n');
    if (breakAt == std::string_view::npos) {
        lines_.Replace(line, at.column, at.column, text);
        lines_.SetColor(line, insertionColor_);
        rows_.Splice(line, 1, 1);
        return;
    }
    // Splitting first moves the line's rest to a line of its own, where the last piece is put in
    // front of it. Inserting "a\nb\nc" at column 1 of "XY" gives "Xa", "b" and "cY", so one line
    // becomes three in the rows.
    lines_.Split(line, at.column);
    lines_.Replace(line, at.column, at.column, text.substr(0, breakAt));
    lines_.SetColor(line, insertionColor_);
    for (std::size_t next = text.find('\n', breakAt + 1); next != std::string_view::npos; next = text.find('\n', breakAt + 1)) {
        lines_.Insert(++line, text.substr(breakAt + 1, next - breakAt - 1), insertionColor_);
        breakAt = next;
    }
    lines_.Replace(++line, 0, 0, text.substr(breakAt + 1));
    lines_.SetColor(line, insertionColor_);
    rows_.Splice(at.line, 1, line - at.line + 1);
}

void LogDocument::TakeColorAtCaret()
{
    // An empty log has no line to take a colour from and keeps the current one for the next text.
    if (lines_.Count() > 0)
        insertionColor_ = lines_.Color(PlaceOf(caret_).line);
}
