// The simulator's entry in the port map: the link COM<n> that leads the terminal to the pseudo-terminal.
#pragma once

#include <filesystem>
#include <string>

#include "FileDescriptor.h"

namespace sim {

// The port map the terminal reads; throws when there is none.
std::filesystem::path PortDirectory();

// Publishes `device` as <directory>/COM<port> for as long as the entry lives, then removes the link if it still
// leads to `device`. A running simulator holds a lock on <directory>/.COM<port>.lock; when another one holds it the
// entry refuses, and any link found without a holder is stale and is replaced. The lock file stays: deleting it
// would let two simulators lock two different files of the same name.
class PortEntry {
public:
    PortEntry(const std::filesystem::path& directory, int port, const std::string& device);
    ~PortEntry();
    PortEntry(const PortEntry&) = delete;
    PortEntry& operator=(const PortEntry&) = delete;

    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::filesystem::path link_;
    std::string device_;
    FileDescriptor lock_;
};

} // namespace sim
