// The DUMP byte sequence: a fixed pseudo-random stream that any reader can regenerate from a byte's position alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

// Word w of the sequence is the splitmix64 finaliser applied to w plus a fixed seed. Byte i is byte (i % 8) of word
// (i / 8), least significant first. Every byte is a pure function of its position, so the sequence is the same
// however a writer or a reader cuts it into pieces.
inline std::uint64_t DumpSequenceWord(std::uint64_t word)
{
    std::uint64_t x = word + 0x636f6d6c696e6531u;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9u;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebu;
    return x ^ (x >> 31);
}

inline std::uint8_t DumpSequenceByte(std::uint64_t position)
{
    return static_cast<std::uint8_t>(DumpSequenceWord(position / 8) >> (8 * (position % 8)));
}

// Writes bytes [offset, offset + count) of the sequence to out, one word computation per eight bytes.
inline void FillDumpSequence(std::uint64_t offset, unsigned char* out, std::size_t count)
{
    std::size_t i = 0;
    while (i < count) {
        const std::uint64_t position = offset + i;
        const std::uint64_t bits = DumpSequenceWord(position / 8);
        for (unsigned byte = position % 8; byte < 8 && i < count; ++byte, ++i)
            out[i] = static_cast<unsigned char>(bits >> (8 * byte));
    }
}

} // namespace sim
