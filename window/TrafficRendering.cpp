// Unit MainUnit, traffic rendering.
#include "TrafficRendering.h"

#include <algorithm>

namespace {

bool IsPrintableByte(unsigned char byte)
{
    return byte >= 32 && byte <= 127;
}

}  // namespace

bool IsPrintable(const ByteString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return IsPrintableByte(static_cast<unsigned char>(c)); });
}

char HexDigit(unsigned value)
{
    return "0123456789ABCDEF"[value & 0x0F];
}

ByteString ByteToHex(unsigned char byte)
{
    return {HexDigit(byte >> 4), HexDigit(byte)};
}

void TextToHex(const ByteString& text, ByteString& output)
{
    std::size_t at = output.size();
    output.resize(at + 3 * text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        output[at++] = HexDigit(byte >> 4);
        output[at++] = HexDigit(byte);
        output[at++] = ' ';
    }
}

void DisplayText(const ByteString& text, ByteString& output)
{
    if (IsPrintable(text))
        output = text;
    else
        TextToHex(text, output);
}
