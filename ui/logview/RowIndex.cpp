// The rows of the log at one width: which line and row a scroll position shows, and where rows start.
#include "RowIndex.h"

#include <algorithm>

#include "RowWrap.h"

namespace {

constexpr std::size_t Stride = 64;
constexpr std::size_t RowsReadAhead = 8;

} // namespace

void RowIndex::SetWidth(std::size_t columns)
{
    columns = std::max<std::size_t>(columns, 1);
    if (columns == width_)
        return;
    width_ = columns;
    rowStarts_.clear();
    std::uint64_t total = 0;
    for (std::size_t line = 0; line < ends_.size(); ++line) {
        total += Remember(line);
        ends_[line] = total;
    }
}

std::size_t RowIndex::RowsOf(std::size_t line) const
{
    return static_cast<std::size_t>(ends_[line] - FirstRow(line));
}

LogRow RowIndex::At(std::uint64_t row) const
{
    const auto line = static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), row) - ends_.begin());
    return Row(line, static_cast<std::size_t>(row - FirstRow(line)));
}

LogRow RowIndex::Row(std::size_t line, std::size_t row) const
{
    const std::string_view text = lines_.Line(line);
    std::size_t start = 0;
    std::size_t at = 0;
    if (const auto* starts = StartsOf(line)) {
        at = row / Stride * Stride;
        start = (*starts)[row / Stride];
    }
    for (; at < row; ++at)
        start = RowEnd(text, start, width_);
    return {line, row, start, RowEnd(text, start, width_)};
}

LogRow RowIndex::RowOfColumn(std::size_t line, std::size_t column) const
{
    const std::string_view text = lines_.Line(line);
    std::size_t start = 0;
    std::size_t row = 0;
    if (const auto* starts = StartsOf(line)) {
        const auto stride = static_cast<std::size_t>(std::upper_bound(starts->begin(), starts->end(), column) - starts->begin()) - 1;
        row = stride * Stride;
        start = (*starts)[stride];
    }
    for (;; ++row) {
        const std::size_t end = RowEnd(text, start, width_);
        if (column < end || end == text.size())
            return {line, row, start, end};
        start = end;
    }
}

LogRow RowIndex::Next(const LogRow& row) const
{
    if (row.row + 1 < RowsOf(row.line))
        return {row.line, row.row + 1, row.end, RowEnd(lines_.Line(row.line), row.end, width_)};
    if (row.line + 1 < ends_.size())
        return Row(row.line + 1, 0);
    return row;
}

void RowIndex::Splice(std::size_t first, std::size_t oldCount, std::size_t newCount)
{
    // Row starts are kept by line number: those of the lines replaced go, and
    // so do those of the lines after them if their numbers change.
    const bool renumbered = oldCount != newCount && first + oldCount < ends_.size();
    const std::size_t touchedEnd = renumbered ? ends_.size() : first + std::max(oldCount, newCount);
    if (touchedEnd - first < rowStarts_.size()) {
        for (std::size_t line = first; line < touchedEnd; ++line)
            rowStarts_.erase(line);
    } else {
        std::erase_if(rowStarts_, [&](const auto& entry) { return entry.first >= first && entry.first < touchedEnd; });
    }

    const std::uint64_t before = FirstRow(first);
    const std::uint64_t oldEnd = oldCount > 0 ? ends_[first + oldCount - 1] : before;
    if (newCount > oldCount)
        ends_.insert(ends_.begin() + first + oldCount, newCount - oldCount, 0);
    else
        ends_.erase(ends_.begin() + first + newCount, ends_.begin() + first + oldCount);
    std::uint64_t total = before;
    for (std::size_t line = first; line < first + newCount; ++line) {
        total += Remember(line);
        ends_[line] = total;
    }
    const std::uint64_t delta = total - oldEnd;
    for (std::size_t line = first + newCount; line < ends_.size(); ++line)
        ends_[line] += delta;
}

// Walks the line's rows, noting the start of every 64th row in `starts`.
std::size_t RowIndex::Measure(std::size_t line, std::vector<std::uint32_t>& starts) const
{
    const std::string_view text = lines_.Line(line);
    starts.clear();
    if (text.size() <= width_)
        return 1;
    std::size_t rows = 0;
    for (std::size_t start = 0;; start = RowEnd(text, start, width_)) {
        // Each row's end is found from where the row starts, so a walk through
        // a long line that is not in the cache would wait on memory row after
        // row; asking ahead for the text a few rows on lets those waits overlap
        // (six times faster through a line of tens of megabytes).
        __builtin_prefetch(text.data() + std::min(text.size() - 1, start + RowsReadAhead * width_));
        if (rows % Stride == 0)
            starts.push_back(static_cast<std::uint32_t>(start));
        ++rows;
        if (text.size() - start <= width_)
            return rows;
    }
}

// Counts the line's rows and keeps the starts of its rows when it has many.
std::size_t RowIndex::Remember(std::size_t line)
{
    const std::size_t rows = Measure(line, scratch_);
    if (rows > Stride)
        rowStarts_[line] = scratch_;
    return rows;
}

const std::vector<std::uint32_t>* RowIndex::StartsOf(std::size_t line) const
{
    if (RowsOf(line) <= Stride)
        return nullptr;
    auto found = rowStarts_.find(line);
    if (found == rowStarts_.end()) {
        found = rowStarts_.emplace(line, std::vector<std::uint32_t>()).first;
        Measure(line, found->second);
    }
    return &found->second;
}
