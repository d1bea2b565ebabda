// Read deadlines as Windows serial drivers apply COMMTIMEOUTS.
#include "ReadTimeouts.h"

#include <algorithm>

namespace serial {

namespace {

// MAXDWORD * MAXDWORD milliseconds would overflow the clock; thirty years is as good as never.
constexpr std::uint64_t LongestTotal = 1'000'000'000'000;

}

bool ReadReturnsAtOnce(const COMMTIMEOUTS& timeouts)
{
    // All three fields must match: with a MAXDWORD interval but a nonzero total, the read waits,
    // and ReadDeadline bounds it by the total alone.
    return timeouts.ReadIntervalTimeout == MAXDWORD && timeouts.ReadTotalTimeoutMultiplier == 0 &&
           timeouts.ReadTotalTimeoutConstant == 0;
}

std::optional<Clock::time_point> ReadDeadline(const COMMTIMEOUTS& timeouts, DWORD size, Clock::time_point startedAt,
                                              std::optional<Clock::time_point> lastByteAt)
{
    using std::chrono::milliseconds;
    std::optional<Clock::time_point> deadline;
    if (timeouts.ReadTotalTimeoutMultiplier != 0 || timeouts.ReadTotalTimeoutConstant != 0) {
        // Widening before the multiplication keeps it exact: even with all three values at
        // MAXDWORD the sum is 2^64 - 2^32, which still fits. Multiplier 2, size 100 and constant
        // 50 give 250 ms.
        const auto total = std::uint64_t{timeouts.ReadTotalTimeoutMultiplier} * size + timeouts.ReadTotalTimeoutConstant;
        deadline = startedAt + milliseconds(std::min(total, LongestTotal));
    }
    if (lastByteAt && timeouts.ReadIntervalTimeout != 0 && timeouts.ReadIntervalTimeout != MAXDWORD) {
        const Clock::time_point intervalEnd = *lastByteAt + milliseconds(timeouts.ReadIntervalTimeout);
        // The earlier limit wins: with a total ending at 250 ms and a last byte at 100 ms, a 20 ms
        // interval ends the read at 120 ms.
        deadline = deadline ? std::min(*deadline, intervalEnd) : intervalEnd;
    }
    return deadline;
}

}
