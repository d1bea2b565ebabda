// Text typed or pasted into the log, as the bytes the log keeps.
#pragma once

#include <string_view>

#include "ByteString.h"

// Control characters are dropped; line breaks, when kept, become "\n"
// whether they came as CR LF, LF or CR.
ByteString LogBytes(std::string_view text, bool keepLineBreaks);
