// A pseudo-terminal that plays the device behind a port, published in a port map of its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ByteString.h"
#include "PseudoTerminal.h"

// Makes a port-map directory, points COMLINE_PORTS at it and links COM<port> there to the slave of
// a new pty. The test plays the device on the master and never makes the pty raw: the kernel makes
// a pty master raw already, and raw settings on the pair would set up the very line the port must
// set up itself, so the slave stays as a new pty has it. The pty's own slave descriptor, the test's,
// keeps the port closing its end from being a hang-up.
class PtyDevice {
public:
    explicit PtyDevice(int port = 5);
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // The name the port is opened by: "\\.\COM<port>".
    std::string PortName() const;
    const std::string& PortDirectory() const { return directory_; }
    int MasterFd() const { return line_ ? line_->Master() : -1; }
    // The test's own descriptor on the slave: the same line and input queue as the port's.
    int SlaveFd() const { return line_ ? line_->Slave() : -1; }

    void Write(const ByteString& bytes);
    // Reads until count bytes have come or the time runs out; returns what came.
    ByteString Read(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(5));
    // Everything that arrives until the line has been quiet for `quiet`.
    ByteString Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
    // Bytes waiting in the slave's input queue, not yet read by the port.
    int WaitingAtSlave() const;
    // The device goes away, as a pulled USB adapter does: both of our ends close, and its name leads nowhere.
    void Vanish();

private:
    int port_;
    std::string directory_;
    std::optional<sim::PseudoTerminal> line_;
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
