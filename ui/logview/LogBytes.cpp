// Text typed or pasted into the log, as the bytes the log keeps.
#include "LogBytes.h"

ByteString LogBytes(std::string_view text, bool keepLineBreaks)
{
    ByteString bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        const bool lineBreak = code == '\n' || code == '\r';
        if ((lineBreak && !keepLineBreaks) || (!lineBreak && code < 0x20) || code == 0x7F)
            continue;
        if (code == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        bytes += code == '\r' ? '\n' : text[i];
    }
    return bytes;
}
