// The Windows serial calls and records the link is written against.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "posix/WindowsSerial.h"
#endif
