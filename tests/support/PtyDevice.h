// A pseudo-terminal that plays the device behind a port, published in a port map of its own.
#pragma once

#include <chrono>
#include <string>

#include "ByteString.h"

// Makes a port-map directory, points COMLINE_PORTS at it and links COM<port> there to the slave of
// a new pty. The test plays the device on the master, which is non-blocking and needs no cfmakeraw:
// the kernel makes a pty master raw, and termios calls on a master act on the slave, which would set
// up the very line the port must set up itself. The slave stays as a new pty has it (ICRNL, ECHO,
// ONLCR on). The test keeps a slave descriptor of its own open, so the port closing its end is not
// a hang-up.
class PtyDevice {
public:
    explicit PtyDevice(int port = 5);
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // The name the port is opened by: "\\.\COM<port>".
    std::string PortName() const;
    const std::string& PortDirectory() const { return directory_; }
    int MasterFd() const { return master_; }
    // The test's own descriptor on the slave: the same line and input queue as the port's.
    int SlaveFd() const { return slave_; }

    void Write(const ByteString& bytes);
    // Reads until count bytes have come or the time runs out; returns what came.
    ByteString Read(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(5));
    // Everything that arrives until the line has been quiet for `quiet`.
    ByteString Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
    // Bytes waiting in the slave's input queue, not yet read by the port.
    int WaitingAtSlave() const;
    // The device goes away, as a pulled USB adapter does: both of our ends close.
    void Vanish();

private:
    int port_;
    std::string directory_;
    int master_ = -1;
    int slave_ = -1;
};

// The line settings as the device's side sees them (the pty shares one set of
// settings between its ends), read with termios2, which reports any rate.
struct DeviceLine {
    unsigned baudRate;
    unsigned dataBits;
    bool parity;
    bool twoStopBits;
    bool hardwareFlowControl;
    bool softwareFlowControl;
};
DeviceLine ReadDeviceLine(int fd);
void SetDeviceHardwareFlowControl(int fd, bool on);
