// The log's text: lines of 8-bit characters, each in one colour, kept in a few large chunks.
#include "LogText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t ChunkBytes = std::size_t{1} << 20;
// Lines longer than this get a chunk of their own, so that a chunk for short
// lines never leaves more than this much of itself unused.
constexpr std::size_t LongLine = ChunkBytes / 4;

} // namespace

std::uint64_t LogText::TextLength() const
{
    return records_.empty() ? 0 : bytes_ + records_.size() - 1;
}

std::size_t LogText::LineLength(std::size_t line) const
{
    const std::uint64_t end = line + 1 < Count() ? starts_[line + 1] - 1 : TextLength();
    return static_cast<std::size_t>(end - starts_[line]);
}

std::string_view LogText::Line(std::size_t line) const
{
    const Record& record = records_[line];
    return {chunks_[record.chunk].data() + record.offset, LineLength(line)};
}

std::size_t LogText::LineAt(std::uint64_t position) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return static_cast<std::size_t>(after - starts_.begin()) - 1;
}

std::size_t LogText::HeldBytes() const
{
    std::size_t held = chunks_.capacity() * sizeof(std::string);
    for (const std::string& chunk : chunks_)
        held += chunk.capacity();
    return held + records_.capacity() * sizeof(Record) + starts_.capacity() * sizeof(std::uint64_t);
}

void LogText::Append(ByteString text, LogColor color)
{
    if (text.size() <= LongLine) {
        Insert(Count(), text, color);
        return;
    }
    const std::size_t length = text.size();
    chunks_.push_back(std::move(text));
    InsertRecord(Count(), chunks_.size() - 1, 0, length, color);
}

void LogText::Insert(std::size_t line, std::string_view text, LogColor color)
{
    const std::size_t chunk = ChunkWithRoom(text.size());
    const std::size_t offset = chunks_[chunk].size();
    chunks_[chunk].append(text);
    InsertRecord(line, chunk, offset, text.size(), color);
}

void LogText::InsertRecord(std::size_t line, std::size_t chunk, std::size_t offset, std::size_t length, LogColor color)
{
    const std::uint64_t start = line < Count() ? starts_[line] : TextLength() + (Count() > 0);
    const Record record{static_cast<std::uint32_t>(chunk), static_cast<std::uint32_t>(offset), color};
    records_.insert(records_.begin() + line, record);
    starts_.insert(starts_.begin() + line, start);
    ShiftStarts(line + 1, static_cast<std::int64_t>(length) + 1);
    bytes_ += length;
}

void LogText::Replace(std::size_t line, std::size_t from, std::size_t to, std::string_view text)
{
    const bool grows = text.size() > to - from;
    if (grows && !EndsChunk(line))
        Relocate(line, from, to, text);
    else
        ReplaceInPlace(line, from, to, text);
    const auto delta = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(to - from);
    bytes_ += delta;
    ShiftStarts(line + 1, delta);
    CompactIfWasteful();
}

void LogText::Split(std::size_t line, std::size_t column)
{
    Record next = records_[line];
    next.offset += static_cast<std::uint32_t>(column);
    records_.insert(records_.begin() + line + 1, next);
    starts_.insert(starts_.begin() + line + 1, starts_[line] + column + 1);
    ShiftStarts(line + 2, 1);
}

void LogText::Join(std::size_t line)
{
    const std::size_t next = line + 1;
    const Record& first = records_[line];
    const Record& second = records_[next];
    const std::size_t length = LineLength(line);
    const bool adjacent = first.chunk == second.chunk && first.offset + length == second.offset;
    std::int64_t shift = -1;
    if (!adjacent) {
        // A copy, because growing the first line may move the chunk the second lives in.
        const std::string moved(Line(next));
        Replace(line, length, length, moved);
        bytes_ -= moved.size();
        waste_ += moved.size();
        shift -= static_cast<std::int64_t>(moved.size());
    }
    records_.erase(records_.begin() + next);
    starts_.erase(starts_.begin() + next);
    ShiftStarts(next, shift);
}

void LogText::Erase(std::size_t first, std::size_t count)
{
    std::uint64_t removed = 0;
    for (std::size_t line = first; line < first + count; ++line)
        removed += LineLength(line);
    records_.erase(records_.begin() + first, records_.begin() + first + count);
    starts_.erase(starts_.begin() + first, starts_.begin() + first + count);
    ShiftStarts(first, -static_cast<std::int64_t>(removed + count));
    bytes_ -= removed;
    waste_ += removed;
    if (records_.empty())
        Clear();
    else
        CompactIfWasteful();
}

// An emptied log gives back all it held, however little of it was waste.
void LogText::Clear()
{
    *this = LogText();
}

std::size_t LogText::ChunkWithRoom(std::size_t size)
{
    if (size > LongLine)
        return NewChunk(size);
    if (open_ == NoChunk || chunks_[open_].capacity() - chunks_[open_].size() < size)
        open_ = NewChunk(ChunkBytes);
    return open_;
}

std::size_t LogText::NewChunk(std::size_t capacity)
{
    chunks_.emplace_back().reserve(capacity);
    return chunks_.size() - 1;
}

// The line moves to a chunk with room for it; what it leaves behind is waste.
void LogText::Relocate(std::size_t line, std::size_t from, std::size_t to, std::string_view text)
{
    const std::size_t length = LineLength(line);
    const std::size_t chunk = ChunkWithRoom(length - (to - from) + text.size());
    Record& record = records_[line];
    // The target has room, so appending does not move it even when it is the
    // chunk the line comes from.
    const char* source = chunks_[record.chunk].data() + record.offset;
    std::string& target = chunks_[chunk];
    const auto offset = static_cast<std::uint32_t>(target.size());
    target.append(source, from).append(text).append(source + to, length - to);
    record.chunk = static_cast<std::uint32_t>(chunk);
    record.offset = offset;
    waste_ += length;
}

void LogText::ReplaceInPlace(std::size_t line, std::size_t from, std::size_t to, std::string_view text)
{
    const Record& record = records_[line];
    std::string& chunk = chunks_[record.chunk];
    if (EndsChunk(line)) {
        // Growing by an eighth rather than doubling keeps a long line's chunk
        // close to its size while it is typed into.
        const std::size_t size = chunk.size() - (to - from) + text.size();
        if (size > chunk.capacity())
            chunk.reserve(size + size / 8);
        // Room a line gives up at its chunk's end stays the chunk's: counted
        // as waste, a long line's chunk emptied by an edit goes back at the
        // next compaction.
        if (size < chunk.size())
            waste_ += chunk.size() - size;
        chunk.replace(record.offset + from, to - from, text);
        return;
    }
    const std::size_t length = LineLength(line);
    char* bytes = chunk.data() + record.offset;
    std::memmove(bytes + from + text.size(), bytes + to, length - to);
    text.copy(bytes + from, text.size());
    waste_ += (to - from) - text.size();
}

bool LogText::EndsChunk(std::size_t line) const
{
    const Record& record = records_[line];
    return record.offset + LineLength(line) == chunks_[record.chunk].size();
}

void LogText::ShiftStarts(std::size_t from, std::int64_t delta)
{
    for (std::size_t line = from; line < starts_.size(); ++line)
        starts_[line] += static_cast<std::uint64_t>(delta);
}

void LogText::CompactIfWasteful()
{
    if (waste_ > ChunkBytes && waste_ > bytes_ / 2)
        Compact();
}

void LogText::Compact()
{
    std::vector<std::string> old;
    old.swap(chunks_);
    open_ = NoChunk;
    for (std::size_t line = 0; line < Count(); ++line) {
        Record& record = records_[line];
        const std::string_view text(old[record.chunk].data() + record.offset, LineLength(line));
        const std::size_t chunk = ChunkWithRoom(text.size());
        record.chunk = static_cast<std::uint32_t>(chunk);
        record.offset = static_cast<std::uint32_t>(chunks_[chunk].size());
        chunks_[chunk].append(text);
    }
    waste_ = 0;
}
