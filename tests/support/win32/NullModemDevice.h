// The device on the far end of a null-modem pair, driven through the Windows serial API itself.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>

#include "ByteString.h"

// Opens "\\.\COM<port>" for overlapped use, raw 8N1 with no flow control, so
// that every byte value passes as it is.
class NullModemDevice {
public:
    explicit NullModemDevice(unsigned port);
    ~NullModemDevice();
    NullModemDevice(const NullModemDevice&) = delete;
    NullModemDevice& operator=(const NullModemDevice&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Close();

    // Writes the bytes and waits until they are gone.
    void Write(const ByteString& bytes);
    // Starts writing the bytes and returns; the test goes on pumping messages
    // meanwhile, and WriteFinished tells when they are gone.
    void BeginWrite(ByteString bytes);
    bool WriteFinished();

    // Exactly count bytes, or those that arrived before the patience ran out.
    ByteString Read(std::size_t count, std::chrono::milliseconds patience);

private:
    HANDLE handle_;
    OVERLAPPED write_{};
    ByteString writing_;
    bool writeFinished_ = true;
};

// The port's line settings as its driver holds them, read through a handle of
// our own (so the port must be free).
DCB PortState(unsigned port);
void SetPortHardwareFlowControl(unsigned port, bool enabled);

// Wine's serial driver differs from Windows' in a few known ways that tests
// skip rather than work around.
bool RunningUnderWine();
