// libFuzzer target: traffic rendering against an independent rule built on snprintf.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "TrafficRendering.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "rendering_fuzzer: %s\n", what);
    std::abort();
}

// The format pads to two uppercase digits: byte 10 gives "0A", byte 255 gives "FF".
ByteString ReferencePair(unsigned char byte)
{
    // Two digits and the terminating null, which is enough for the largest byte.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", byte);
    return pair;
}

// A space follows each byte, the last included: bytes 1 and 255 give "01 FF ".
ByteString ReferenceHex(const ByteString& text)
{
    ByteString hex;
    for (char c : text)
        hex += ReferencePair(static_cast<unsigned char>(c)) + ' ';
    return hex;
}

// One byte outside the range decides for the whole text; an empty text counts as printable.
bool ReferencePrintable(const ByteString& text)
{
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 127)
            return false;
    }
    return true;
}

void CheckBytes(const ByteString& text)
{
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        const ByteString pair = ReferencePair(byte);
        if (ByteToHex(byte) != pair)
            Fail("ByteToHex differs from %02X");
        // The mask keeps the low four bits: 0x3C gives 12, compared with the 'C' of "3C".
        if (HexDigit(byte & 0x0F) != pair[1])
            Fail("HexDigit differs from %X");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The explicit size keeps zero bytes inside the text.
    const ByteString text(reinterpret_cast<const char*>(data), size);
    const bool printable = ReferencePrintable(text);
    if (IsPrintable(text) != printable)
        Fail("IsPrintable disagrees with the 32..127 rule");

    ByteString shown;
    // The output starts empty, so this check cannot tell replacing from appending.
    DisplayText(text, shown);
    if (shown != (printable ? text : ReferenceHex(text)))
        Fail("DisplayText differs from the reference rendering");

    // The prefix holds whatever the input holds, byte 0 included, and must stay in front.
    const ByteString prefix = text.empty() ? ByteString(1, '\0') : text;
    ByteString appended = prefix;
    TextToHex(text, appended);
    if (appended != prefix + ReferenceHex(text))
        Fail("TextToHex did not append the reference hex after its prefix");

    CheckBytes(text);
    return 0;
}
