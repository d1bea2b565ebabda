// The simulated device, comline-sim, run as a child process on a port map of its own.
#pragma once

#include <string>

class SimDevice {
public:
    // Starts comline-sim as COM<port> in a fresh port-map directory that
    // COMLINE_PORTS points at, and waits until it has published the port.
    explicit SimDevice(int port = 5, const std::string& logFile = "");
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    const std::string& PortDirectory() const { return directory_; }
    // Ends the device as a pulled cable would end it; true if it exited cleanly.
    bool Stop();

private:
    std::string directory_;
    int pid_ = -1;
};
