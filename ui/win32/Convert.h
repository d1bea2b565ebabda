// Conversions between the class library's values and GDI's: colours and fonts.
#pragma once

#include "ByteString.h"
#include "Color.h"
#include "Font.h"

#include <windows.h>

// A system colour comes from the desktop's palette by its index.
COLORREF ToColorRef(TColor color);
// A font of the character height in pixels; a missing face gives way to one
// of the same pitch and character set.
HFONT CreateFontFor(const TFont& font);
ByteString WindowText(HWND window);
