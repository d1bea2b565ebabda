// Unit MainUnit, traffic rendering: the form in which a text is shown in the log.
#pragma once

#include "ByteString.h"

// True if every byte lies in 32..127 (byte 127 included); true for "".
bool IsPrintable(const ByteString& text);
// '0'..'9' for 0..9 and 'A'..'F' for 10..15; only the low four bits count.
char HexDigit(unsigned value);
// The two hex digits of a byte, high four bits first.
ByteString ByteToHex(unsigned char byte);
// Appends each byte's two hex digits and a space, the last byte included.
void TextToHex(const ByteString& text, ByteString& output);
// The form the text is shown in: the output becomes the text itself when it
// is printable; otherwise the text's hex form is appended to the output,
// which the caller passes empty.
void DisplayText(const ByteString& text, ByteString& output);
