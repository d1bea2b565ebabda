// TFont: setters that tell the owning control.
#include "Font.h"

// Stores the new value before notifying, so an OnChange handler reads the font's new state;
// setting an equal value notifies again, and an unbound OnChange is skipped.
void TFont::SetName(const ByteString& name)
{
    name_ = name;
    Changed();
}

void TFont::SetHeight(int pixels)
{
    height_ = pixels;
    Changed();
}

void TFont::SetCharset(TFontCharset charset)
{
    charset_ = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch)
{
    pitch_ = pitch;
    Changed();
}

void TFont::SetColor(TColor color)
{
    color_ = color;
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange(this);
}
