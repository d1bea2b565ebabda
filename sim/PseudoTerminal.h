// The pseudo-terminal that stands in for the device's serial line.
#pragma once

#include <string>

#include "FileDescriptor.h"

namespace sim {

// Both ends raw, so that all 256 byte values pass unchanged. The simulator keeps a descriptor of the slave open
// for its whole life: with it, the terminal closing its end is not a hang-up for the master, and settings made
// on the slave survive until the terminal opens it again.
class PseudoTerminal {
public:
    PseudoTerminal();

    // Non-blocking; the simulator reads and writes the line through it.
    int Master() const { return master_.Get(); }
    const std::string& SlavePath() const { return slavePath_; }

private:
    FileDescriptor master_;
    FileDescriptor slave_;
    std::string slavePath_;
};

} // namespace sim
