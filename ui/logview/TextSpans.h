// Stretches of a LogDocument's text as assistive technology asks for them: a character, a word, a row, a line.
#pragma once

#include <cstdint>

#include "LogDocument.h"

// [start, end) in positions of the whole text.
struct TextSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// A word is a run of characters other than spaces, and a gap a run of
// spaces; neither runs past the row it is shown in, so that a line of tens of
// megabytes without a space costs a row, not the line. A row is a line's
// stretch as wrapped at the view's width, and a line is a whole log line; both
// take the line break that ends them. A line break is a unit of its own among
// characters and words.
enum class TextUnit { Character, Word, Row, Line };

// The unit that holds the position; at the end of the text, the last row or
// line, and an empty span for a character or a word.
TextSpan SpanAt(const LogDocument& document, std::uint64_t position, TextUnit unit);
// The unit just before, or just after, the one that holds the position; an
// empty span at the text's start or end when there is none.
TextSpan SpanBefore(const LogDocument& document, std::uint64_t position, TextUnit unit);
TextSpan SpanAfter(const LogDocument& document, std::uint64_t position, TextUnit unit);
