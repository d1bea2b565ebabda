// Stretches of a LogDocument's text as assistive technology asks for them: a character, a word, a row, a line.
#include "TextSpans.h"

namespace {

// The line's own stretch, and its line break when another line follows.
TextSpan WithBreak(const LogText& lines, std::size_t line, std::size_t begin, std::size_t end)
{
    const std::uint64_t start = lines.LineStart(line);
    // A wrapped row that stops short of its line's end takes no break, and neither does the log's
    // last line. With "abcdef" and "gh" at width 4, the row "ef" is {4, 7} with its break, and
    // "gh" is {7, 9}.
    const bool breakFollows = end == lines.LineLength(line) && line + 1 < lines.Count();
    return {start + begin, start + end + breakFollows};
}

TextSpan WordAt(const LogDocument& document, TextPlace place)
{
    const LogText& lines = document.Lines();
    const std::uint64_t start = lines.LineStart(place.line);
    const std::string_view text = lines.Line(place.line);
    // SpanAt has already answered for the end of the text, so a column at the line's end means the
    // line break itself, one position long. Returning here also keeps text[place.column] below
    // from reading past the line.
    if (place.column == text.size())
        return {start + place.column, start + place.column + 1};
    const LogRow row = document.Rows().RowOfColumn(place.line, place.column);
    const bool space = text[place.column] == ' ';
    std::size_t begin = place.column;
    while (begin > row.begin && (text[begin - 1] == ' ') == space)
        --begin;
    std::size_t end = place.column + 1;
    while (end < row.end && (text[end] == ' ') == space)
        ++end;
    return {start + begin, start + end};
}

} // namespace

TextSpan SpanAt(const LogDocument& document, std::uint64_t position, TextUnit unit)
{
    const std::uint64_t length = document.TextLength();
    if (document.Lines().Count() == 0)
        return {};
    // No character or word starts at the end of the text, while a row or a line is still looked up
    // there, with the position clamped to the length.
    if (position >= length && (unit == TextUnit::Character || unit == TextUnit::Word))
        return {length, length};
    const TextPlace place = document.PlaceOf(std::min(position, length));
    const LogText& lines = document.Lines();
    switch (unit) {
    case TextUnit::Character:
        return {position, position + 1};
    case TextUnit::Word:
        return WordAt(document, place);
    case TextUnit::Row: {
        const LogRow row = document.Rows().RowOfColumn(place.line, place.column);
        return WithBreak(lines, place.line, row.begin, row.end);
    }
    case TextUnit::Line:
        return WithBreak(lines, place.line, 0, lines.LineLength(place.line));
    }
    return {};
}

TextSpan SpanBefore(const LogDocument& document, std::uint64_t position, TextUnit unit)
{
    const TextSpan at = SpanAt(document, position, unit);
    if (at.start == 0)
        return {};
    return SpanAt(document, at.start - 1, unit);
}

TextSpan SpanAfter(const LogDocument& document, std::uint64_t position, TextUnit unit)
{
    const TextSpan at = SpanAt(document, position, unit);
    const std::uint64_t length = document.TextLength();
    // Rows and lines include their break, so at.end is where the next unit starts, unless it has
    // reached the end of the text.
    if (at.end >= length)
        return {length, length};
    return SpanAt(document, at.end, unit);
}
