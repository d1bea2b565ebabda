// A pseudo-terminal that plays the device on a serial line, published in a port map of its own.
#pragma once

#include <chrono>
#include <string>

#include "ByteString.h"

// The test holds the master end; the slave is linked as COM<port> in a fresh
// port-map directory that COMLINE_PORTS points at. The test keeps a slave
// descriptor of its own open, so the link closing its end is not a hang-up.
class PtyDevice {
public:
    explicit PtyDevice(int port = 5);
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    const std::string& PortDirectory() const { return directory_; }
    int MasterFd() const { return master_; }

    void Write(const ByteString& bytes);
    // Reads until count bytes have come or the time runs out; returns what came.
    ByteString Read(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(5));
    // Everything that arrives within the time.
    ByteString Drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(100));
    // The device goes away, as a pulled USB adapter does: both of our ends close.
    void Vanish();

private:
    std::string directory_;
    std::string linkPath_;
    std::string slavePath_;
    int master_ = -1;
    int slave_ = -1;
};

// The line settings as the device's side sees them (the pty shares one set of
// settings between its ends).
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
