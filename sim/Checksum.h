// FNV-1a, 32 bit: the checksum that ends a FLOOD, small enough for any reader to recompute.
#pragma once

#include <cstdint>
#include <string_view>

namespace sim {

inline constexpr std::uint32_t Fnv1a32Basis = 0x811c9dc5u;

// Continues the checksum `hash` over `bytes`, so a long stream can be summed piece by piece.
inline std::uint32_t Fnv1a32(std::string_view bytes, std::uint32_t hash = Fnv1a32Basis)
{
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

} // namespace sim
