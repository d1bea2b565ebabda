// The Windows error codes the layer reports, and the thread's last error.
#pragma once

#include "WindowsSerial.h"

namespace serial {

// The Windows code for an errno value, as Windows reports the same failure on a COM port.
DWORD windowsError(int errnoValue);

// Sets the thread's last error and returns FALSE, the shape of every failing call.
BOOL fail(DWORD error);

}
