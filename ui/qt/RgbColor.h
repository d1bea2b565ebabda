// A colour as the class library and the log give it, 0x00BBGGRR, as Qt takes it.
#pragma once

#include <cstdint>

#include <QColor>

inline QColor RgbColor(std::uint32_t color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}
