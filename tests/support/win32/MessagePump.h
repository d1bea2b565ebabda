// Waits, within a deadline, while the thread's message loop runs: the link's timer ticks and the
// window's controls get their messages.
#pragma once

#include <windows.h>

#include <chrono>

#include "WaitUntil.h"

// Dispatches the waiting messages as the application's loop does, the dialog manager first, then
// sleeps at most 1 ms, less when a message comes.
inline void DispatchMessagesThenWait()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (root && IsDialogMessageA(root, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
}

// Runs the message loop until the condition holds or the patience runs out; true if it held.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds patience = std::chrono::seconds(5))
{
    return WaitUntil(condition, patience, DispatchMessagesThenWait);
}

// Runs the message loop for the time given.
inline void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}
