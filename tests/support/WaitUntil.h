// Waits, within a deadline, for what another thread or process makes true.
#pragma once

#include <chrono>
#include <thread>

// Checks the condition every millisecond until it holds or the patience runs out; true if it held.
// A test that runs an event loop waits with its loop's PumpUntil instead.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds patience = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
