// The classic sans serif's advance widths, and the narrowing of a face to them.
#include "ClassicWidths.h"

#include <QFontMetricsF>
#include <QString>

namespace {

// Advance widths in pixels of "MS Sans Serif" at 8 points on a 96-dpi screen (character height
// 11 pixels), characters 32 to 126, as its bitmaps have them.
constexpr int ClassicHeight = 11;
constexpr int ClassicAdvance[] = {
    3, 3, 5, 7, 6, 8, 6, 2, 3, 3, 4, 6, 3, 3, 3, 5,  // space ! " # $ % & ' ( ) * + , - . /
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 3, 6, 6, 6, 6,  // 0 to 9 : ; < = > ?
    11, 7, 7, 7, 8, 7, 6, 8, 8, 3, 5, 7, 6, 9, 8, 8, // @ A to O
    7, 8, 8, 7, 7, 8, 7, 11, 7, 7, 7, 3, 5, 3, 6, 6, // P to Z [ \ ] ^ _
    3, 6, 6, 6, 6, 6, 3, 6, 6, 2, 2, 6, 2, 8, 6, 6,  // ` a to o
    6, 6, 3, 5, 3, 6, 6, 8, 5, 5, 5, 4, 2, 4, 7,     // p to z { | } ~
};

constexpr int ClassicWidthOfPrintableAscii()
{
    int sum = 0;
    for (int advance : ClassicAdvance)
        sum += advance;
    return sum;
}

QString PrintableAscii()
{
    QString text;
    for (char c = ' '; c <= '~'; ++c)
        text += QLatin1Char(c);
    return text;
}

}

void FitToClassicWidths(QFont& font)
{
    static const QString reference = PrintableAscii();
    const qreal classic = qreal(ClassicWidthOfPrintableAscii()) * font.pixelSize() / ClassicHeight;
    const qreal width = QFontMetricsF(font).horizontalAdvance(reference);
    if (width <= classic)
        return;
    // Widths do not shrink in exact proportion (glyphs snap to pixels), so the stretch that
    // proportion gives is lowered further until the text fits.
    int stretch = static_cast<int>(100 * classic / width);
    font.setStretch(stretch);
    while (stretch > 50 && QFontMetricsF(font).horizontalAdvance(reference) > classic)
        font.setStretch(--stretch);
}
