// When an outstanding read ends, under the port's COMMTIMEOUTS.
#pragma once

#include "WindowsSerial.h"

#include <chrono>
#include <optional>

namespace serial {

using Clock = std::chrono::steady_clock;

// MAXDWORD interval with both totals zero: a read returns at once with whatever is waiting.
bool ReadReturnsAtOnce(const COMMTIMEOUTS& timeouts);

// The moment a read of `size` bytes, started at `startedAt`, ends with what it has gathered:
// the total time-out (multiplier * size + constant) counts from its start, the interval
// time-out from its last byte once one has come. None while neither applies (a read with all
// time-outs zero waits until its buffer is full).
std::optional<Clock::time_point> ReadDeadline(const COMMTIMEOUTS& timeouts, DWORD size, Clock::time_point startedAt,
                                              std::optional<Clock::time_point> lastByteAt);

}
