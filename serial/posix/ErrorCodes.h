// The Windows error codes the layer reports, and the thread's last error.
#pragma once

#include "WindowsSerial.h"

namespace serial {

// The Windows code for an errno value, as Windows reports the same failure on a COM port.
DWORD WindowsError(int errnoValue);

// Sets the thread's last error and returns FALSE, the shape of every failing call.
BOOL Fail(DWORD error);

}
