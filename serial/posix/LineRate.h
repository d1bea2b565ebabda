// A port's baud rate, set and read as a plain number of bits a second.
#pragma once

#include "WindowsSerial.h"

namespace serial {

// Both directions at `rate`: under its Bnnn name where termios has one, so that stty and other
// tools show it, and as BOTHER only for rates without one. ERROR_SUCCESS; ERROR_INVALID_PARAMETER,
// with the line left as it was, if the driver does not take the rate; or the error.
DWORD SetLineRate(int fd, DWORD rate);
DWORD ReadLineRate(int fd, DWORD& rate);

}
