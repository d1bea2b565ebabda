// The simulator's one loop: reads commands from the line and writes the replies as fast as the line takes them.
#pragma once

#include <csignal>
#include <string>

#include "LineSplitter.h"
#include "Outbox.h"

namespace sim {

struct LoopSettings {
    int master = -1;
    // Every byte received is appended here when it is open; -1 for none.
    int log = -1;
    // Stop when standard input reaches its end.
    bool watchStdin = false;
};

// Reading never waits for writing: input is taken in and queued while a long reply is still going out, so a
// terminal that writes while it is being written to cannot deadlock the two.
class DeviceLoop {
public:
    explicit DeviceLoop(const LoopSettings& settings);

    // Runs until `stop` is set by a signal handler. The signals that set it must be blocked by the caller;
    // `waitMask` is the mask in effect while the loop waits, which lets them in.
    void Run(const volatile std::sig_atomic_t& stop, const sigset_t& waitMask);

private:
    void ReadLine();
    void WriteLine();
    void ReadStdin();
    void Log(const char* bytes, std::size_t count);

    LoopSettings settings_;
    LineSplitter splitter_;
    Outbox outbox_;
    // Set when the master reports a hang-up; replies stay queued and go out once the line is back.
    bool hungUp_ = false;
    bool stdinEnded_ = false;
};

} // namespace sim
