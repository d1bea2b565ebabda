// The rows of the log at one width: which line and row a scroll position shows, and where rows start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "LogText.h"

// A row of the log: the line it belongs to, its number within that line, and
// the columns [begin, end) of the line it shows.
struct LogRow {
    std::size_t line = 0;
    std::size_t row = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Rows counted from the top of the log, with each line's row count cached as
// running totals: a row number finds its line by binary search, appending a
// line costs one count, and a change of width counts every line again (a line
// no wider than the width is one row without looking at its text). For lines
// of more than 64 rows the start of every 64th row is kept, 4 bytes for each
// 64 rows, so that finding a row deep inside a long line walks at most 64 rows
// instead of the whole line.
class RowIndex {
public:
    explicit RowIndex(const LogText& lines) : lines_(lines) {}
    RowIndex(const RowIndex&) = delete;
    RowIndex& operator=(const RowIndex&) = delete;

    std::size_t Width() const { return width_; }
    void SetWidth(std::size_t columns);

    std::uint64_t Count() const { return ends_.empty() ? 0 : ends_.back(); }
    std::uint64_t FirstRow(std::size_t line) const { return line == 0 ? 0 : ends_[line - 1]; }
    std::size_t RowsOf(std::size_t line) const;
    // The row at a row number below Count().
    LogRow At(std::uint64_t row) const;
    LogRow Row(std::size_t line, std::size_t row) const;
    // The row that shows the column; the end of a row that is not the line's
    // last belongs to the next row, where the next character is.
    LogRow RowOfColumn(std::size_t line, std::size_t column) const;
    // The row after the given one, or the same row if it is the log's last.
    LogRow Next(const LogRow& row) const;

    // The lines [first, first + oldCount) became [first, first + newCount).
    void Splice(std::size_t first, std::size_t oldCount, std::size_t newCount);

private:
    std::size_t Measure(std::size_t line, std::vector<std::uint32_t>& starts) const;
    std::size_t Remember(std::size_t line);
    const std::vector<std::uint32_t>* StartsOf(std::size_t line) const;

    const LogText& lines_;
    std::size_t width_ = 80;
    std::vector<std::uint64_t> ends_;
    mutable std::unordered_map<std::size_t, std::vector<std::uint32_t>> rowStarts_;
    mutable std::vector<std::uint32_t> scratch_;
};
