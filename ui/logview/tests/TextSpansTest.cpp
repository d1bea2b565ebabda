// Characters, words, rows and lines around a position, as assistive technology asks for them.
#include <gtest/gtest.h>

#include "RowName.h"
#include "TextSpans.h"

namespace {

// Checks which stretch of text a character, word, row or line covers at, before or after a
// position. Each case picks a unit, a side and a position, and the test calls SpanAt, SpanBefore
// or SpanAfter accordingly on a small log wrapped at 6 columns. A separate test covers the log
// without text, where no unit exists.
enum class Side { At, Before, After };

// The span is half-open, with end one past its last position. Equal start and end mean there is
// nothing on that side: the row after the last one is [22,22), and the row before the first is
// [0,0).
struct SpanCase {
    const char* name;
    TextUnit unit;
    Side side;
    std::uint64_t position;
    std::uint64_t start;
    std::uint64_t end;
};

// "hello world" and ten x at width 6: rows "hello " [0,6), "world" [6,11),
// the line break at 11, then "xxxxxx" [12,18) broken hard and "xxxx" [18,22).
const SpanCase Cases[] = {
    {"char_in_line", TextUnit::Character, Side::At, 4, 4, 5},
    {"char_at_end", TextUnit::Character, Side::At, 22, 22, 22},
    {"char_before_end", TextUnit::Character, Side::Before, 22, 21, 22},
    {"word_inside", TextUnit::Word, Side::At, 7, 6, 11},
    {"word_gap", TextUnit::Word, Side::At, 5, 5, 6},
    {"word_line_break", TextUnit::Word, Side::At, 11, 11, 12},
    {"word_stops_at_hard_row_end", TextUnit::Word, Side::At, 13, 12, 18},
    {"word_on_next_row", TextUnit::Word, Side::At, 19, 18, 22},
    {"word_after_is_the_break", TextUnit::Word, Side::After, 7, 11, 12},
    {"word_before", TextUnit::Word, Side::Before, 7, 5, 6},
    {"row_wrapped", TextUnit::Row, Side::At, 3, 0, 6},
    {"row_with_its_break", TextUnit::Row, Side::At, 6, 6, 12},
    {"row_on_the_break", TextUnit::Row, Side::At, 11, 6, 12},
    {"row_at_end", TextUnit::Row, Side::At, 22, 18, 22},
    {"row_before", TextUnit::Row, Side::Before, 13, 6, 12},
    {"row_after", TextUnit::Row, Side::After, 13, 18, 22},
    {"row_after_last", TextUnit::Row, Side::After, 20, 22, 22},
    {"row_before_first", TextUnit::Row, Side::Before, 2, 0, 0},
    {"line_first", TextUnit::Line, Side::At, 8, 0, 12},
    {"line_last", TextUnit::Line, Side::At, 20, 12, 22},
    {"line_after", TextUnit::Line, Side::After, 0, 12, 22},
};

class TextSpans : public testing::TestWithParam<SpanCase> {};

TEST_P(TextSpans, AroundAPosition)
{
    LogDocument document;
    // The expected positions depend on this width and on the two lines below, which make 11 + 1 +
    // 10 = 22 positions with the break between them.
    document.SetWidth(6);
    document.Add("hello world");
    document.Add("xxxxxxxxxx");
    const SpanCase& row = GetParam();
    const TextSpan span = row.side == Side::At       ? SpanAt(document, row.position, row.unit)
                        : row.side == Side::Before ? SpanBefore(document, row.position, row.unit)
                                                   : SpanAfter(document, row.position, row.unit);
    EXPECT_EQ(span.start, row.start);
    EXPECT_EQ(span.end, row.end);
}

INSTANTIATE_TEST_SUITE_P(Units, TextSpans, testing::ValuesIn(Cases), RowName());

TEST(TextSpansEmpty, AnEmptyLogHasOnlyTheEmptySpan)
{
    const LogDocument document;
    for (const TextUnit unit : {TextUnit::Character, TextUnit::Word, TextUnit::Row, TextUnit::Line}) {
        // There is no line or row to look up here, so each unit has to give [0,0) without reading
        // one.
        const TextSpan span = SpanAfter(document, 0, unit);
        EXPECT_EQ(span.start, 0u);
        EXPECT_EQ(span.end, 0u);
    }
}

} // namespace
