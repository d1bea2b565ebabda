// A pseudo-terminal that plays the device behind a port, found through a port map of its own.
#pragma once

#include "SerialApi.h"

#include <chrono>
#include <functional>
#include <string>

using namespace std::chrono_literals;

// Makes a port-map directory (mkdtemp), points COMLINE_PORTS at it and links COM<port> there to
// the slave of a new pty. The test plays the device on the master. The master needs no
// cfmakeraw: the kernel makes a pty master raw, and termios calls on a master act on the slave,
// which would set up the very line the port must set up itself. The slave stays as a new pty
// has it (ICRNL, ECHO, ONLCR on).
class PtyDevice {
public:
    explicit PtyDevice(unsigned port = 5);
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    std::string portName() const;
    const std::string& mapDirectory() const { return directory; }
    int master() const { return masterFd; }
    // A descriptor on the slave held by the test: the same line and input queue as the port's.
    int slave() const { return slaveFd; }

    void send(const std::string& bytes);
    // Reads from the master until `count` bytes have come or `limit` has passed.
    std::string receive(std::size_t count, std::chrono::milliseconds limit = 5000ms);
    // Bytes waiting in the slave's input queue, not yet read by the port.
    int waitingAtSlave() const;
    // The device goes away, as an adapter that is pulled out.
    void closeMaster();

private:
    unsigned portNumber;
    std::string directory;
    std::string linkPath;
    int masterFd = -1;
    int slaveFd = -1;
};

// Polls `condition` until it holds or `limit` passes; whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms);

// Opens the port by name with the link's arguments.
HANDLE openPort(const std::string& name);

// The rate of a tty as the kernel holds it (TCGETS2).
DWORD kernelRate(int fd);
