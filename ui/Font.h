// TFont: the typeface, character height, character set and colour of a control's text.
#pragma once

#include "ByteString.h"
#include "Color.h"
#include "Event.h"

using TFontCharset = unsigned char;
#if defined(_WIN32)
// wingdi.h defines the character sets as macros, with the same values.
#include <windows.h>
#else
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset OEM_CHARSET = 255;
#endif

enum TFontPitch { fpDefault, fpVariable, fpFixed };

// Every setter calls OnChange, which the control that owns the font binds
// to apply it.
class TFont : public TObject {
public:
    const ByteString& Name() const { return name_; }
    void SetName(const ByteString& name);
    // The character height in pixels.
    int Height() const { return height_; }
    void SetHeight(int pixels);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    TNotifyEvent OnChange;

private:
    void Changed();
    ByteString name_;
    int height_ = 11;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    TColor color_ = clWindowText;
};
