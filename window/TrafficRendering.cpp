// Unit MainUnit, traffic rendering.
#include "TrafficRendering.h"

#include <algorithm>

#include "LargeBytes.h"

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

// Encoded a block at a time and appended, so that each byte of a large
// output is written once instead of being zero-filled first.
void TextToHex(const ByteString& text, ByteString& output)
{
    ReserveBytes(output, output.size() + 3 * text.size());
    char block[3 * 256];
    std::size_t filled = 0;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        block[filled++] = HexDigit(byte >> 4);
        block[filled++] = HexDigit(byte);
        block[filled++] = ' ';
        if (filled == sizeof block) {
            output.append(block, filled);
            filled = 0;
        }
    }
    output.append(block, filled);
}

void DisplayText(const ByteString& text, ByteString& output)
{
    if (IsPrintable(text))
        output = text;
    else
        TextToHex(text, output);
}
