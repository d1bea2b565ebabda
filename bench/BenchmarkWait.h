// A benchmark's wait for what its program does: the event loop runs, sleeping between events, within a deadline.
// A wait that runs out stops the benchmark: main catches WaitRanOut and says what did not happen, and the stack
// unwinds on the way, ending the simulated device and the links it started.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

#include "QtPump.h"

class WaitRanOut : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <typename Condition>
void PumpEventsUntilOrStop(Condition condition, std::chrono::seconds patience, const std::string& awaited)
{
    if (!PumpEventsUntil(condition, patience))
        throw WaitRanOut(awaited + ": not within " + std::to_string(patience.count()) + " s, so the benchmark stops");
}
