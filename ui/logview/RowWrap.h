// Where the rows of a log line break when it wraps at a width in fixed-pitch columns.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Just after the last space in [start, limit) of the text, or start if there
// is none. Looks at eight bytes at a time: a row of hex has a space every
// third byte, but a row of text may have none, and a narrow window makes
// every line of a long log look through whole rows on a resize.
inline std::size_t AfterLastSpace(const char* text, std::size_t start, std::size_t limit)
{
    constexpr std::uint64_t Spaces = 0x2020202020202020;
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7F;
    std::size_t end = limit;
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - start >= 8; end -= 8) {
            std::uint64_t word;
            std::memcpy(&word, text + end - 8, 8);
            const std::uint64_t x = word ^ Spaces;
            // The top bit of each byte that was a space, with no false hits.
            const std::uint64_t spaces = ~(((x & Low7) + Low7) | x | Low7);
            if (spaces != 0)
                return end - 8 + static_cast<std::size_t>(63 - std::countl_zero(spaces)) / 8 + 1;
        }
    }
    for (; end > start; --end) {
        if (text[end - 1] == ' ')
            return end;
    }
    return start;
}

// A row holds at most `width` characters (width >= 1). It breaks after the last
// space that fits in it, so a space ends the row it closes; a row without such
// a space breaks hard at the width. The rest of a line that fits is its last
// row, and an empty line is one empty row. Returns where the row that starts
// at `start` ends.
inline std::size_t RowEnd(std::string_view line, std::size_t start, std::size_t width)
{
    if (line.size() - start <= width)
        return line.size();
    const std::size_t limit = start + width;
    const std::size_t end = AfterLastSpace(line.data(), start, limit);
    return end > start ? end : limit;
}
