// Enter with each modifier, and whether it sends the input line: one table for the Qt and the Win32 window alike.
#pragma once


// On the desktop the design comes from, the edit types 13 for Enter, the
// keypad's Enter and Shift+Enter, 10 for Ctrl+Enter (as for Ctrl+J), and no
// character for Alt+Enter, which is a system key. Only 13 sends the line.
enum EnterModifiers { NoModifiers = 0, WithShift = 1, WithCtrl = 2, WithAlt = 4 };

struct EnterCase {
    const char* name;
    bool keypad;
    int modifiers;
    bool sends;
};

inline constexpr EnterCase EnterCases[] = {
    {"Enter", false, NoModifiers, true},
    {"KeypadEnter", true, NoModifiers, true},
    {"ShiftEnter", false, WithShift, true},
    {"CtrlEnter", false, WithCtrl, false},
    {"CtrlShiftEnter", false, WithCtrl | WithShift, false},
    {"AltEnter", false, WithAlt, false},
};
