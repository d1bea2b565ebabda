// TColor: a colour as the platform encodes it, 0x00BBGGRR, or a system colour.
#pragma once

#include <cstdint>

// A value with the top byte 0x80 names a system colour by its index (the
// low byte), which the backend maps to the desktop's palette.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;

inline constexpr bool IsSystemColor(TColor color)
{
    return (color & 0xFF000000) == 0x80000000;
}
