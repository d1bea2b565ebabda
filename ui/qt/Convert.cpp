// Conversions between the class library's values and Qt's.
#include "Convert.h"

#include <QApplication>
#include <QPalette>

#include "ClassicWidths.h"
#include "RgbColor.h"

QString ToQString(const ByteString& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

ByteString ToByteString(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    return ByteString(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

namespace {

// The desktop palette's stand-ins for the Windows system colour indices in use.
QPalette::ColorRole SystemColorRole(unsigned index)
{
    switch (index) {
    case clWindow & 0xFF:
        return QPalette::Base;
    case clWindowText & 0xFF:
        return QPalette::WindowText;
    case clBtnFace & 0xFF:
        return QPalette::Button;
    default:
        return QPalette::Window;
    }
}

}

QColor ToQColor(TColor color)
{
    if (IsSystemColor(color))
        return QApplication::palette().color(SystemColorRole(color & 0xFF));
    return RgbColor(color);
}

TColor ToTColor(const QColor& color)
{
    return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8
        | static_cast<TColor>(color.blue()) << 16;
}

// A missing sans face gives way to the Helvetica-like faces, nearest the
// classic desktop's widths, before fontconfig's default; whatever face that
// gives is narrowed to those widths. For a missing fixed face the style hint
// finds a monospace.
QFont ToQFont(const TFont& font)
{
    bool fixed = font.Pitch() == fpFixed;
    QStringList families{ToQString(font.Name())};
    if (!fixed)
        families << "Arial" << "Liberation Sans" << "Nimbus Sans";
    QFont result;
    result.setFamilies(families);
    result.setPixelSize(font.Height());
    result.setFixedPitch(fixed);
    result.setStyleHint(fixed ? QFont::TypeWriter : QFont::SansSerif);
    if (!fixed)
        FitToClassicWidths(result);
    return result;
}
