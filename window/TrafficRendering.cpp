// Unit MainUnit, traffic rendering.
#include "TrafficRendering.h"

#include <algorithm>
#include <cstring>

#include "Pages.h"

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

namespace {

// Each byte's two digits and its space, and a fourth character that the next
// byte's cell overwrites, so that a byte is encoded with one 4-byte store.
struct HexTable {
    char cells[256][4];

    HexTable()
    {
        for (unsigned byte = 0; byte < 256; ++byte) {
            cells[byte][0] = HexDigit(byte >> 4);
            cells[byte][1] = HexDigit(byte);
            cells[byte][2] = ' ';
            cells[byte][3] = ' ';
        }
    }
};

const HexTable HexOfEachByte;

}  // namespace

// Encoded a block at a time and appended, so that each byte of a large
// output is written once instead of being zero-filled first.
void TextToHex(const ByteString& text, ByteString& output)
{
    ReserveBytes(output, output.size() + 3 * text.size());
    constexpr std::size_t Block = 3 * 256;
    char block[Block + 1];
    std::size_t filled = 0;
    for (char c : text) {
        std::memcpy(block + filled, HexOfEachByte.cells[static_cast<unsigned char>(c)], 4);
        filled += 3;
        if (filled == Block) {
            output.append(block, filled);
            filled = 0;
        }
    }
    output.append(block, filled);
}

void DisplayText(const ByteString& text, ByteString& output)
{
    if (IsPrintable(text)) {
        ReserveBytes(output, text.size());
        output.assign(text);
    } else {
        TextToHex(text, output);
    }
}

