// Runs the thread's message loop in a test, so that the link's timer ticks.
#pragma once

#include <windows.h>

#include <chrono>

inline void DispatchWaitingMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Dispatches messages until the condition holds or the patience runs out;
// true if it held. Between checks it sleeps at most 1 ms, less when a
// message comes.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds patience = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        DispatchWaitingMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    return true;
}

inline void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}
