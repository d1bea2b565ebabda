// Waits, within a deadline, for a condition: one loop that every test's wait goes through.
#pragma once

#include <chrono>
#include <thread>

// Checks the condition, and between checks does what keeps the test's world moving, until the
// condition holds or the patience runs out; true if it held.
template <typename Condition, typename BetweenChecks>
bool WaitUntil(Condition condition, std::chrono::milliseconds patience, BetweenChecks betweenChecks)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        betweenChecks();
    }
    return true;
}

// For what another thread or process makes true: checks every millisecond. A test that runs an
// event loop waits with its loop's PumpUntil instead.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds patience = std::chrono::seconds(5))
{
    return WaitUntil(condition, patience, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}
