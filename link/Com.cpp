// Unit Com: the serial link, TCom.
#include "Com.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <string>

namespace {

// True until the first read of the process has set up the overlapped records
// and created the read event; later opens reuse them as they stand.
bool OverlappedSetUpPending = true;

// True while a delivery step runs, in any TCom: a handler that lets the
// message loop run can receive further timer ticks before it returns, and
// their delivery steps must not hand out the same bytes again.
bool Delivering = false;

constexpr char CarriageReturn = 13;
constexpr unsigned PollInterval = 25;
constexpr DWORD InputQueueSize = 1026;
constexpr DWORD OutputQueueSize = 255;
constexpr DWORD ReadSize = 255;
constexpr DWORD ReadIntervalTimeout = 5;
constexpr DWORD InitialBaudRate = 9600;

// Frees the guard however the delivery ends, a raising handler included.
class DeliveringScope {
public:
    DeliveringScope() { Delivering = true; }
    ~DeliveringScope() { Delivering = false; }
    DeliveringScope(const DeliveringScope&) = delete;
    DeliveringScope& operator=(const DeliveringScope&) = delete;
};

using Clock = std::chrono::steady_clock;

// What is left until the deadline, in whole milliseconds rounded up; 0 once it has passed.
DWORD MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<DWORD>(std::max<long long>(left, 0));
}

// How long a write may take before it is given up: the time its bytes need
// on the line (ten bits a byte) and one second more, so that a device that
// never takes them cannot freeze the window.
DWORD WriteBound(DWORD count, DWORD baudRate)
{
    const unsigned long long bits = 10ULL * count * 1000ULL;
    return static_cast<DWORD>(bits / (baudRate > 0 ? baudRate : 1) + 1000);
}

}  // namespace

TCom::TCom()
    : LineMode(true), PortHandle(INVALID_HANDLE_VALUE), Dcb{}, ReadOverlapped{}, WriteOverlapped{},
      ReadBuffer{}, BytesRead(0), PollTimer(new TTimer(nullptr))
{
    PollTimer->SetEnabled(false);
    PollTimer->SetInterval(PollInterval);
    PollTimer->OnTimer = TNotifyEvent(this, &TCom::PollTimerTick);
}

// The port is closed last: closing it ends an outstanding read, which until
// then may still write into this object.
TCom::~TCom()
{
    delete PollTimer;
    if (ReadOverlapped.hEvent)
        CloseHandle(ReadOverlapped.hEvent);
    if (PortHandle != INVALID_HANDLE_VALUE)
        CloseHandle(PortHandle);
}

bool TCom::Open(unsigned char port)
{
    if (PollTimer->Enabled())
        return false;
    const std::string name = "\\\\.\\COM" + std::to_string(port);
    PortHandle = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr);
    if (PortHandle == INVALID_HANDLE_VALUE)
        return false;
    SetupComm(PortHandle, InputQueueSize, OutputQueueSize);
    COMMTIMEOUTS timeouts{ReadIntervalTimeout, 0, 0, 0, 0};
    SetCommTimeouts(PortHandle, &timeouts);
    if (!SetInitialLine() || !StartRead()) {
        Close();
        return false;
    }
    return true;
}

// A line left as it was (another rate, another format) would show the user
// garbage with no word why: a port whose line cannot be set fails to open,
// and the window says to check the port settings.
bool TCom::SetInitialLine()
{
    if (!GetCommState(PortHandle, &Dcb))
        return false;
    Dcb.BaudRate = InitialBaudRate;
    return SetLineFormat();
}

// A rate the port refuses leaves it at the rate it had, and Dcb with it.
bool TCom::SetBaudRate(int rate)
{
    if (!PollTimer->Enabled())
        return false;
    const DWORD previous = Dcb.BaudRate;
    Dcb.BaudRate = static_cast<DWORD>(rate);
    if (SetLineFormat())
        return true;
    Dcb.BaudRate = previous;
    return false;
}

// 8 data bits, no parity, one stop bit; every other field (flow control,
// special characters) stays as the driver last reported it.
bool TCom::SetLineFormat()
{
    Dcb.ByteSize = 8;
    Dcb.Parity = NOPARITY;
    Dcb.StopBits = ONESTOPBIT;
    return SetCommState(PortHandle, &Dcb);
}

void TCom::Close()
{
    if (PortHandle == INVALID_HANDLE_VALUE)
        return;
    if (PollTimer->Enabled())
        CollectReads();
    PollTimer->SetEnabled(false);
    CloseHandle(PortHandle);
    PortHandle = INVALID_HANDLE_VALUE;
}

// What arrived before the user's Disconnect is the user's: closing the
// handle would drop it with a read no tick has collected yet, or with the
// driver's input queue. It goes into Received, which the next open delivers
// first: the completed read, the reads the driver completes at once from
// bytes already waiting, and the last read, once it has ended on its own.
// A cancelled read's bytes never reach ReadBuffer (the driver copies them
// only when a read succeeds), so that read is cancelled only if it has not
// ended within ReadGrace, still waiting for its first byte as far as the
// link can tell. No read is started after it: the link takes nothing more
// off the line, and what arrives from then on is left to the driver. With no
// memory left for a read's bytes, collecting stops.
void TCom::CollectReads()
{
    if (GetOverlappedResult(PortHandle, &ReadOverlapped, &BytesRead, FALSE)) {
        if (!AppendReadBuffer())
            return;
        while (ReadFile(PortHandle, ReadBuffer + 1, ReadSize, &BytesRead, &ReadOverlapped))
            if (!AppendReadBuffer())
                return;
        if (GetLastError() != ERROR_IO_PENDING)
            return;
    } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
        return;
    }
    if (GetOverlappedResultEx(PortHandle, &ReadOverlapped, &BytesRead, ReadGrace(), FALSE)) {
        AppendReadBuffer();
        return;
    }
    if (GetLastError() != WAIT_TIMEOUT)
        return;
    CancelIoEx(PortHandle, &ReadOverlapped);
    // It may have ended on its own just before the cancel.
    if (GetOverlappedResult(PortHandle, &ReadOverlapped, &BytesRead, TRUE))
        AppendReadBuffer();
}

// How long a read that holds bytes may still take to end on its own: a
// device sending without a pause fills its 255 bytes in the time they take
// at the port's rate (ten bits a byte; about 266 ms at 9600), and a burst
// that stops ends it one interval time-out after its last byte; one poll
// interval more leaves room for a busy machine. A quiet line costs the user
// this wait at Disconnect.
DWORD TCom::ReadGrace() const
{
    const unsigned long long fullReadTime = 10ULL * ReadSize * 1000ULL / (Dcb.BaudRate > 0 ? Dcb.BaudRate : 1);
    return static_cast<DWORD>(fullReadTime + ReadIntervalTimeout + PollInterval);
}

DWORD TCom::SendLine(const ByteString& text)
{
    if (!PollTimer->Enabled())
        return 0;
    const ByteString bytes = text + CarriageReturn;
    const auto count = static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (WriteFile(PortHandle, bytes.data(), count, &written, &WriteOverlapped)) {
        GetOverlappedResult(PortHandle, &WriteOverlapped, &written, TRUE);
        return written;
    }
    // A write that never started has nothing to wait for: waiting on it
    // could block for good.
    if (GetLastError() != ERROR_IO_PENDING)
        return 0;
    return AwaitWrite(count);
}

// Waits for a pending write within its bound; a write the device does not
// take in time is cancelled, and the bytes that did go out are counted. The
// write has no event, so the wait is on the port's handle, which other I/O
// on the port may signal first: a wait that ends with the write still going
// (ERROR_IO_INCOMPLETE) waits again for the rest of the time allowed.
DWORD TCom::AwaitWrite(DWORD count)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(WriteBound(count, Dcb.BaudRate));
    DWORD written = 0;
    do {
        if (GetOverlappedResultEx(PortHandle, &WriteOverlapped, &written, MillisecondsUntil(deadline), FALSE))
            return written;
    } while (GetLastError() == ERROR_IO_INCOMPLETE && Clock::now() < deadline);
    CancelIoEx(PortHandle, &WriteOverlapped);
    GetOverlappedResult(PortHandle, &WriteOverlapped, &written, TRUE);
    return written;
}

bool TCom::StartRead()
{
    PollTimer->SetEnabled(false);
    if (OverlappedSetUpPending) {
        WriteOverlapped = {};
        ReadOverlapped = {};
        ReadOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        OverlappedSetUpPending = false;
    }
    // A read done at once whose bytes find no memory stays done, holding
    // them, in place of an outstanding one: the next tick takes them.
    bool holding = false;
    while (!holding && ReadFile(PortHandle, ReadBuffer + 1, ReadSize, &BytesRead, &ReadOverlapped))
        holding = !AppendReadBuffer();
    if (!holding && GetLastError() != ERROR_IO_PENDING)
        return false;
    PollTimer->SetEnabled(true);
    return true;
}

// A completed read whose bytes find no memory stays completed, its bytes in
// ReadBuffer, and the tick delivers what has accumulated instead, which makes
// room: a flood that outgrows memory is shown in pieces rather than lost.
void TCom::PollTimerTick(TObject*)
{
    if (GetOverlappedResult(PortHandle, &ReadOverlapped, &BytesRead, FALSE) && AppendReadBuffer()) {
        StartRead();
    } else {
        DeliverReceived();
    }
}

// False, appending nothing, when there is no memory for the read's bytes.
bool TCom::AppendReadBuffer()
{
    ReadBuffer[0] = static_cast<unsigned char>(BytesRead);
    try {
        AppendReceived(reinterpret_cast<const char*>(ReadBuffer + 1), ReadBuffer[0]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TCom::AppendReceived(const char* bytes, std::size_t count)
{
    receivedBytes_.Append(bytes, count);
}

void TCom::DeliverReceived()
{
    if (Delivering)
        return;
    DeliveringScope scope;
    if (receivedBytes_.Empty())
        return;
    if (LineMode)
        DeliverLines();
    else
        DeliverChunk();
}

// Each line is removed only after its handler returns, so a handler that
// raises leaves its line at the front to be offered again.
void TCom::DeliverLines()
{
    for (auto end = receivedBytes_.View().find(CarriageReturn); end != std::string_view::npos;
         end = receivedBytes_.View().find(CarriageReturn)) {
        if (OnReceive)
            OnReceive(ByteString(receivedBytes_.View().substr(0, end)));
        receivedBytes_.Consume(end + 1);
    }
}

// The handler reads the accumulator's own bytes: a flood of megabytes is
// not copied on its way to the window. Only the bytes handed over are
// removed: a handler that lets the message loop run (a modal box) lets ticks
// append new reads meanwhile, and those wait, untouched by the handler's
// text, for the next delivery rather than vanish.
void TCom::DeliverChunk()
{
    const ByteQueue::Loan whole(receivedBytes_);
    if (OnReceive)
        OnReceive(whole.Bytes());
    receivedBytes_.Consume(whole.Bytes().size());
}
