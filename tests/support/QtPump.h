// Waits, within a deadline, while the Qt event loop runs: the link's timer ticks and the window's controls
// get their events.
#pragma once

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QTimer>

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

// PumpUntil for benchmarks: between events the thread sleeps until the next one instead of looking every
// millisecond, so that the process's CPU time and the moment a handler runs are the program's own (measured on
// the link benchmark: an idle open link costs about 0.4 % of a core this way, 3.2 % with PumpUntil). Only an event's
// handler may make the condition true.
template <typename Condition>
bool PumpEventsUntil(Condition condition, std::chrono::milliseconds patience)
{
    // Wakes the loop once the patience has run out; started before WaitUntil's own deadline, so a millisecond later.
    QTimer patienceEnds;
    patienceEnds.setTimerType(Qt::PreciseTimer);
    patienceEnds.setSingleShot(true);
    patienceEnds.start(patience + std::chrono::milliseconds(1));
    return WaitUntil(condition, patience, [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
}

// Runs the event loop for the time given, sleeping between events.
inline void PumpEventsFor(std::chrono::milliseconds time)
{
    PumpEventsUntil([] { return false; }, time);
}
