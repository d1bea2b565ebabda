// A pseudo-terminal pair that stands in for a serial line: the simulator's device and the tests' alike.
#pragma once

#include <string>

#include "FileDescriptor.h"

namespace sim {

// The device's end is the master, non-blocking; both descriptors close on exec, so that no child holds the line.
// The pair keeps a descriptor of the slave open for its whole life: with it, the terminal closing its end is not a
// hang-up for the master, and settings made on the slave survive until the terminal opens it again. The slave
// starts as a new pty does (ICRNL, ECHO, ONLCR on) until MakeRaw.
class PseudoTerminal {
public:
    PseudoTerminal();

    int Master() const { return master_.Get(); }
    int Slave() const { return slave_.Get(); }
    const std::string& SlavePath() const { return slavePath_; }
    // Both ends raw, so that all 256 byte values pass unchanged.
    void MakeRaw();

private:
    FileDescriptor master_;
    FileDescriptor slave_;
    std::string slavePath_;
};

} // namespace sim
