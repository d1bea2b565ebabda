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
