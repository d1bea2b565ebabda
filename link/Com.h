// Unit Com: the serial link, TCom.
#pragma once

#include <cstddef>

#include "ByteQueue.h"
#include "Event.h"
#include "SerialApi.h"
#include "Timer.h"

// Owns one serial port, opened by its number: 8 data bits, no parity, one
// stop bit; keeps one overlapped read outstanding while open and polls it
// from a 25 ms timer on the GUI thread. Completed reads go into Received;
// a tick that finds the read still outstanding delivers them to OnReceive,
// as lines ended by a carriage return or as one chunk.
class TCom : public TObject {
public:
    TCom();
    ~TCom() override;
    TCom(const TCom&) = delete;
    TCom& operator=(const TCom&) = delete;

    // Called with each delivered text; may be unset.
    TReceiveEvent OnReceive;
    // True: deliver the text before each carriage return; false: deliver
    // everything accumulated as one text.
    bool LineMode;

private:
    // Tests read back what the link asked of its port and of its timer.
    friend struct LinkProbe;

    HANDLE PortHandle;
    DCB Dcb;
    OVERLAPPED ReadOverlapped;
    OVERLAPPED WriteOverlapped;
    // One count byte, then the data bytes that each read fills.
    unsigned char ReadBuffer[256];
    DWORD BytesRead;

    ByteQueue receivedBytes_;

public:
    // Bytes read from the port and not yet delivered, oldest first; only the
    // link changes them. Survives Close.
    const ByteQueue& Received = receivedBytes_;

private:
    TTimer* PollTimer;

public:
    // True if the port "\\.\COM<port>" is open, set to 8 data bits, no
    // parity, one stop bit at 9600 baud, and reading. False, changing
    // nothing, while the link is open.
    bool Open(unsigned char port);
    // True if the open port took the rate; false while the link is closed,
    // or if the port refused the rate and keeps the one it had.
    bool SetBaudRate(int rate);
    void Close();
    // Writes the text and a carriage return; the number of bytes written.
    DWORD SendLine(const ByteString& text);

    // Appends the bytes of one completed read; never delivers. Raises
    // std::bad_alloc, appending nothing, when there is no memory for them.
    void AppendReceived(const char* bytes, std::size_t count);
    // The delivery step: hands what has accumulated to OnReceive.
    void DeliverReceived();

private:
    bool StartRead();
    void PollTimerTick(TObject* sender);
    bool AppendReadBuffer();
    void CollectReads();
    bool SetInitialLine();
    bool SetLineFormat();
    DWORD ReadGrace() const;
    DWORD AwaitWrite(DWORD count);
    void DeliverLines();
    void DeliverChunk();
};
