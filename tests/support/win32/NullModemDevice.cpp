// The device on the far end of a null-modem pair, driven through the Windows serial API itself.
#include "NullModemDevice.h"

#include <string>

namespace {

HANDLE OpenPort(unsigned port, DWORD flags)
{
    const std::string name = "\\\\.\\COM" + std::to_string(port);
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

void MakeRaw(HANDLE handle)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Starts from the driver's current settings, so that the fields not assigned below keep their
    // values.
    GetCommState(handle, &dcb);
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    SetCommState(handle, &dcb);
    // All zero: a read waits until it has every byte it asked for.
    COMMTIMEOUTS timeouts{};
    SetCommTimeouts(handle, &timeouts);
}

// Waits for an overlapped operation within the patience; one that has not
// finished by then is cancelled, and what it moved so far is counted.
DWORD Await(HANDLE handle, OVERLAPPED& overlapped, std::chrono::milliseconds patience)
{
    DWORD moved = 0;
    if (WaitForSingleObject(overlapped.hEvent, static_cast<DWORD>(patience.count())) != WAIT_OBJECT_0)
        CancelIoEx(handle, &overlapped);
    // Waits even after a cancel, since the driver may use the buffer and the OVERLAPPED until the
    // operation has really ended. An operation that completes just before the cancel still reports
    // its full count.
    GetOverlappedResult(handle, &overlapped, &moved, TRUE);
    return moved;
}

}  // namespace

NullModemDevice::NullModemDevice(unsigned port) : handle_(OpenPort(port, FILE_FLAG_OVERLAPPED))
{
    // Manual reset: the event stays signalled after a wait, so WriteFinished can see it and Await
    // can then wait on the same event again.
    write_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (IsOpen())
        MakeRaw(handle_);
}

NullModemDevice::~NullModemDevice()
{
    Close();
    CloseHandle(write_.hEvent);
}

void NullModemDevice::Close()
{
    if (!IsOpen())
        return;
    // A write still under way refers to writing_ and write_, so it is cancelled and collected
    // before the handle closes. With no patience, only a write that has already completed escapes
    // the cancel.
    if (!writeFinished_)
        Await(handle_, write_, std::chrono::milliseconds(0));
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

void NullModemDevice::Write(const ByteString& bytes)
{
    BeginWrite(bytes);
    if (!writeFinished_)
        Await(handle_, write_, std::chrono::seconds(10));
    writeFinished_ = true;
}

void NullModemDevice::BeginWrite(ByteString bytes)
{
    // Kept in a member because the driver reads the buffer after this call returns; an earlier
    // write must therefore have finished before the next begins.
    writing_ = std::move(bytes);
    writeFinished_ = false;
    ResetEvent(write_.hEvent);
    // An immediate success leaves writeFinished_ false too, as the signalled event reports it
    // later. Any error but ERROR_IO_PENDING means that nothing was queued and no completion will
    // come, so there is nothing to wait for.
    if (!WriteFile(handle_, writing_.data(), static_cast<DWORD>(writing_.size()), nullptr, &write_) &&
        GetLastError() != ERROR_IO_PENDING)
        writeFinished_ = true;
}

bool NullModemDevice::WriteFinished()
{
    if (!writeFinished_ && WaitForSingleObject(write_.hEvent, 0) == WAIT_OBJECT_0) {
        Await(handle_, write_, std::chrono::milliseconds(0));
        writeFinished_ = true;
    }
    return writeFinished_;
}

ByteString NullModemDevice::Read(std::size_t count, std::chrono::milliseconds patience)
{
    ByteString bytes(count, '\0');
    OVERLAPPED read{};
    read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD got = 0;
    // The buffer and the OVERLAPPED are locals, which works because Await returns only once the
    // driver has finished with them.
    if (ReadFile(handle_, bytes.data(), static_cast<DWORD>(count), nullptr, &read) ||
        GetLastError() == ERROR_IO_PENDING)
        got = Await(handle_, read, patience);
    CloseHandle(read.hEvent);
    // Cuts off the unfilled rest: if 10 bytes were asked for and 4 came in time, got is 4 and 4
    // are returned.
    bytes.resize(got);
    return bytes;
}

DCB PortState(unsigned port)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    const HANDLE handle = OpenPort(port, 0);
    GetCommState(handle, &dcb);
    CloseHandle(handle);
    return dcb;
}

void SetPortHardwareFlowControl(unsigned port, bool enabled)
{
    const HANDLE handle = OpenPort(port, 0);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    GetCommState(handle, &dcb);
    dcb.fOutxCtsFlow = enabled;
    dcb.fRtsControl = enabled ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    SetCommState(handle, &dcb);
    CloseHandle(handle);
}

bool RunningUnderWine()
{
    // Wine's own ntdll exports wine_get_version, while that of Windows does not.
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
