// The window under a control, for tests that send it real messages.
#pragma once

#include <windows.h>

#include "ControlBackend.h"

class TBackendAccess {
public:
    static HWND Window(const TControl& control) { return control.ControlBackend().Window(); }
};

inline HWND WindowOf(const TControl& control)
{
    return TBackendAccess::Window(control);
}
