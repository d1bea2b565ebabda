// Faults injected through the serial layer's system-call seam, for tests of the layer and of the window above it.
#pragma once

#include <atomic>
#include <cstddef>

enum Call { Open, Close, Read, Write, Poll, Ioctl, Flock, Stat, Tcgetattr, Tcsetattr, Eventfd, CallCount };

// What the injected faults are, shared with the layer's driver threads.
struct Faults {
    std::atomic<int> portFd{-1};
    std::atomic<bool> interrupting{false};
    std::atomic<bool> passNext[CallCount]{};
    std::atomic<int> interruptions[CallCount]{};
    std::atomic<int> openErrno{0};
    std::atomic<bool> shortWrites{false};
    std::atomic<bool> zeroByteReads{false};
    std::atomic<bool> readFails{false};
    std::atomic<bool> writeFails{false};
    std::atomic<bool> writeStalls{false};
    std::atomic<bool> alternate{false};
    // A port's thread cannot be started, as when the process has run out of threads.
    std::atomic<bool> threadFails{false};
    // A rate the port's driver does not take: asked for it, the line keeps the rate it had.
    std::atomic<unsigned> refusedRate{0};
    // So many waits for an operation with no event of its own end at once, the operation still going,
    // as when other I/O signals the port's handle on Windows.
    std::atomic<int> earlyWakes{0};
    // Counted, not faults: bytes the layer has read from the port's device, and its reads of the
    // device that ended with nothing to wait for (0 bytes, or an error other than EAGAIN).
    std::atomic<std::size_t> portBytesRead{0};
    std::atomic<int> portReadsWithNothing{0};
};

// From now on the layer makes its system calls through these faults (which
// must outlive that use), until StopInjectingFaults.
void InjectFaults(Faults& faults);
void StopInjectingFaults();
