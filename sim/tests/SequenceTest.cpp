// The DUMP sequence and the FLOOD checksum: the shared definitions that readers use to check every byte.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Checksum.h"
#include "Sequence.h"

namespace {

std::vector<unsigned char> ByteByByte(std::uint64_t offset, std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = sim::DumpSequenceByte(offset + i);
    return bytes;
}

TEST(DumpSequence, IsTheSameHoweverItIsChunked)
{
    constexpr std::size_t Total = 10'000;
    const std::vector<unsigned char> expected = ByteByByte(0, Total);
    for (const std::size_t chunk : {1u, 3u, 7u, 8u, 9u, 4096u, 10'000u}) {
        std::vector<unsigned char> bytes(Total);
        for (std::size_t offset = 0; offset < Total; offset += chunk)
            sim::FillDumpSequence(offset, bytes.data() + offset, std::min(chunk, Total - offset));
        EXPECT_EQ(bytes, expected) << "chunk " << chunk;
    }
}

TEST(DumpSequence, IsTheSameOnEveryCall)
{
    std::vector<unsigned char> first(1000), second(1000);
    sim::FillDumpSequence(12345, first.data(), first.size());
    sim::FillDumpSequence(12345, second.data(), second.size());
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, ByteByByte(12345, 1000));
}

TEST(DumpSequence, FarOffsetsMatchTheByteFunction)
{
    const std::uint64_t far = 99'999'990;
    std::vector<unsigned char> bytes(10);
    sim::FillDumpSequence(far, bytes.data(), bytes.size());
    EXPECT_EQ(bytes, ByteByByte(far, 10));
}

// A reader checks a transfer by comparing bytes, which only finds faults if the sequence looks like noise: every
// byte value, roughly equally often, and no short repetition.
TEST(DumpSequence, UsesEveryByteValueEvenly)
{
    constexpr std::size_t Total = 1 << 20;
    std::vector<unsigned char> bytes(Total);
    sim::FillDumpSequence(0, bytes.data(), Total);
    std::array<std::size_t, 256> counts{};
    for (const unsigned char b : bytes)
        ++counts[b];
    for (std::size_t value = 0; value < 256; ++value) {
        EXPECT_GT(counts[value], Total / 256 * 9 / 10) << value;
        EXPECT_LT(counts[value], Total / 256 * 11 / 10) << value;
    }
    for (const std::size_t period : {1u, 2u, 4u, 8u, 16u, 256u, 4096u})
        EXPECT_NE(std::vector(bytes.begin(), bytes.begin() + 4096),
                  std::vector(bytes.begin() + period, bytes.begin() + period + 4096))
            << "period " << period;
}

// Published FNV-1a 32-bit test vectors.
TEST(Fnv1a32, MatchesThePublishedVectors)
{
    EXPECT_EQ(sim::Fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(sim::Fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(sim::Fnv1a32("foobar"), 0xbf9cf968u);
}

TEST(Fnv1a32, CanBeContinuedPieceByPiece)
{
    EXPECT_EQ(sim::Fnv1a32("bar", sim::Fnv1a32("foo")), sim::Fnv1a32("foobar"));
}

} // namespace
