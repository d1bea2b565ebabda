// Waits, within a deadline, while the Qt event loop runs: the link's timer ticks and the window's controls
// get their events.
#pragma once

#include <chrono>
#include <thread>

#include <QCoreApplication>

#include "WaitUntil.h"

// Runs the event loop until the condition holds or the patience runs out; true if it held.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds patience = std::chrono::seconds(5))
{
    return WaitUntil(condition, patience, [] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

// Runs the event loop for the time given.
inline void PumpFor(std::chrono::milliseconds time)
{
    PumpUntil([] { return false; }, time);
}
