// Conversions between the class library's values and GDI's.
#include "Convert.h"

// A system colour keeps its palette index in the low byte, so 0x80000005 asks GetSysColor for
// index 5. For the rest the mask clears the top byte, which must be zero in a plain COLORREF.
COLORREF ToColorRef(TColor color)
{
    if (IsSystemColor(color))
        return GetSysColor(static_cast<int>(color & 0xFF));
    return color & 0x00FFFFFF;
}

// The caller owns the returned font and must release it with DeleteObject.
HFONT CreateFontFor(const TFont& font)
{
    const DWORD pitch = font.Pitch() == fpFixed ? FIXED_PITCH | FF_MODERN
        : font.Pitch() == fpVariable                ? VARIABLE_PITCH | FF_SWISS
                                                    : DEFAULT_PITCH | FF_DONTCARE;
    // A negative height asks for the character height, not the cell's.
    return CreateFontA(-font.Height(), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, font.Charset(), OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, font.Name().c_str());
}

ByteString WindowText(HWND window)
{
    // The length leaves out the terminator, which GetWindowTextA also writes: "Log" needs 4 bytes
    // and 3 are copied. The length may be an overestimate, so the copied count sets the final
    // size.
    ByteString text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}
