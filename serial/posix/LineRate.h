// A port's baud rate, set and read as a plain number of bits a second.
#pragma once

#include "WindowsSerial.h"

namespace serial {

// Both directions at `rate`, whatever the number (no table of standard rates).
// ERROR_SUCCESS or the error.
DWORD setLineRate(int fd, DWORD rate);
DWORD readLineRate(int fd, DWORD& rate);

}
