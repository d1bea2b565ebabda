// Every conversion between the class library's values and Qt's: text, colours, fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "ByteString.h"
#include "Color.h"
#include "Font.h"

// Text in the controls is the window's 8-bit character set, Latin-1: each
// byte is one character, and a character outside it comes back as '?'.
QString ToQString(const ByteString& text);
ByteString ToByteString(const QString& text);

// System colours come from the application's palette.
QColor ToQColor(TColor color);
TColor ToTColor(const QColor& color);

// A missing typeface falls back to any of its pitch: fixed or sans serif.
QFont ToQFont(const TFont& font);
