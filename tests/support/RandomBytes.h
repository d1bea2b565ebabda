// Binary traffic for tests and benchmarks: bytes of every value, the same for the same seed.
#pragma once

#include <cstddef>
#include <random>

#include "ByteString.h"

inline ByteString RandomBytes(std::size_t count, unsigned seed)
{
    ByteString bytes(count, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The 256 byte values, 0 to 255 in order.
inline ByteString EveryByteValue()
{
    ByteString bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}
