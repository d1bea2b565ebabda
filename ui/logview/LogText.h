// The log's text: lines of 8-bit characters, each in one colour, kept in a few large chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteString.h"

// A colour as the window's TColor holds it: 0x00BBGGRR.
using LogColor = std::uint32_t;

// Positions count the characters of the whole text, with one character for
// each line break between two lines. A log with no lines is empty; a log with
// one empty line is empty too, but a line added to it follows a line break.
//
// Lines live in chunks of about a megabyte (a longer line gets a chunk of its
// own size), so appending never moves text already held, and a line costs 20
// bytes beside its text. A line that grows where it cannot grow in place moves
// to the last chunk; the space it leaves, or gives up by shrinking, is
// reclaimed by compacting once such space outweighs half the text, and a log
// left with no lines gives back all it held. Views returned by Line() hold
// until the next change.
class LogText {
public:
    std::size_t Count() const { return records_.size(); }
    std::uint64_t TextLength() const;
    std::uint64_t LineStart(std::size_t line) const { return starts_[line]; }
    std::size_t LineLength(std::size_t line) const;
    std::string_view Line(std::size_t line) const;
    LogColor Color(std::size_t line) const { return records_[line].color; }
    // The line that holds the position; the position just before a line break
    // is the end of the line the break ends. Needs at least one line.
    std::size_t LineAt(std::uint64_t position) const;
    // Bytes of memory the lines hold, text and bookkeeping.
    std::size_t HeldBytes() const;

    void SetColor(std::size_t line, LogColor color) { records_[line].color = color; }
    // A long line's own buffer becomes its chunk, so that appending it copies nothing.
    void Append(ByteString text, LogColor color);
    // A new line before `line` (or after the last when line == Count()).
    void Insert(std::size_t line, std::string_view text, LogColor color);
    // Replaces the characters [from, to) of one line.
    void Replace(std::size_t line, std::size_t from, std::size_t to, std::string_view text);
    // Breaks the line before `column`; the new next line keeps the colour.
    void Split(std::size_t line, std::size_t column);
    // Joins the line with the next one, which goes.
    void Join(std::size_t line);
    void Erase(std::size_t first, std::size_t count);

private:
    struct Record {
        std::uint32_t chunk;
        std::uint32_t offset;
        LogColor color;
    };

    std::size_t ChunkWithRoom(std::size_t size);
    std::size_t NewChunk(std::size_t capacity);
    void InsertRecord(std::size_t line, std::size_t chunk, std::size_t offset, std::size_t length, LogColor color);
    void Relocate(std::size_t line, std::size_t from, std::size_t to, std::string_view text);
    void ReplaceInPlace(std::size_t line, std::size_t from, std::size_t to, std::string_view text);
    bool EndsChunk(std::size_t line) const;
    void ShiftStarts(std::size_t from, std::int64_t delta);
    void CompactIfWasteful();
    void Compact();
    void Clear();

    static constexpr std::size_t NoChunk = ~std::size_t{0};

    std::vector<std::string> chunks_;
    // The chunk that takes short lines; long ones get chunks of their own size.
    std::size_t open_ = NoChunk;
    std::vector<Record> records_;
    std::vector<std::uint64_t> starts_;
    std::uint64_t bytes_ = 0;
    std::uint64_t waste_ = 0;
};
