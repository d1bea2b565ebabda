// The byte string shared by every layer: counted, holds byte 0, no code-page conversion.
#pragma once

#include <string>

// Typed text, data to send, received data and log lines are all byte strings.
// std::string keeps its length apart from its contents, so any byte value,
// 0 included, is an ordinary character here.
using ByteString = std::string;
