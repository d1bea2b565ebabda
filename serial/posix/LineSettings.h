// A port's line settings: raw at open, and the DCB read from and written to termios.
#pragma once

#include "WindowsSerial.h"

#include <termios.h>

namespace serial {

// Makes the line raw as a Windows port is: every byte passes both ways unchanged, nothing
// echoed, translated or turned into a signal; reads time themselves (VMIN and VTIME 0).
// Keeps the data format and flow control the driver has. ERROR_SUCCESS or the error; wasCooked
// tells whether the line echoed, translated or held back anything until then.
DWORD MakeLineRaw(int fd, bool& wasCooked);

// Discards what the tty holds: TCIFLUSH, TCOFLUSH or TCIOFLUSH. ERROR_SUCCESS or the error.
DWORD PurgeLine(int fd, int queues);

// Whether SetCommState may apply the DCB: a rate, 5 to 8 data bits, a known parity and stop
// bits, in a combination Windows allows.
bool IsValidDcb(const DCB& dcb);

// The DCB's data format and flow control onto termios flags, and back; the rate goes its own way.
void ApplyDcb(termios& settings, const DCB& dcb);
DCB DescribeLine(const termios& settings, DWORD rate);

DWORD ReadLineSettings(int fd, DCB& dcb);
DWORD WriteLineSettings(int fd, const DCB& dcb);

}
