// An open port: its device, its input queue, its outstanding operations and the thread that serves them.
#pragma once

#include "Handles.h"
#include "InputQueue.h"
#include "ReadTimeouts.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <poll.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace serial {

class Port : public HandleObject {
public:
    // Opens the device for exclusive use with its line raw; the Windows error if that fails.
    static std::variant<std::shared_ptr<Port>, DWORD> open(const std::string& devicePath);

    Port(int device, int wake);
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Ends every outstanding operation (ERROR_OPERATION_ABORTED), discards the input queue and
    // releases the device; nothing is written into the callers' buffers or OVERLAPPED records
    // once it returns.
    void close() override;

    int device() const { return deviceFd; }
    COMMTIMEOUTS timeouts();
    void setTimeouts(const COMMTIMEOUTS& timeouts);

    // ReadFile and WriteFile: TRUE if done at once, else FALSE with ERROR_IO_PENDING (outstanding)
    // or another error (failed, nothing outstanding).
    BOOL read(void* buffer, DWORD size, DWORD* bytesRead, OVERLAPPED* overlapped);
    BOOL write(const void* bytes, DWORD size, DWORD* bytesWritten, OVERLAPPED* overlapped);
    // The outcome of an operation, waiting for it up to `milliseconds` (INFINITE: without limit).
    BOOL result(OVERLAPPED* overlapped, DWORD* bytesTransferred, DWORD milliseconds);
    // Ends the outstanding operations on `overlapped`, or all of them if it is null.
    BOOL cancel(OVERLAPPED* overlapped);

private:
    struct PendingRead {
        OVERLAPPED* overlapped;
        char* buffer;
        DWORD size;
        DWORD count;
        COMMTIMEOUTS timeouts;
        std::optional<Clock::time_point> startedAt;
        std::optional<Clock::time_point> lastByteAt;
    };
    struct PendingWrite {
        OVERLAPPED* overlapped;
        std::vector<char> bytes;
        DWORD count;
    };
    // All members below and everything the driver does are under `mutex`, except the poll.
    bool isPending(const OVERLAPPED* overlapped) const;
    void finish(OVERLAPPED* overlapped, DWORD error, DWORD count);
    // Ends the operations on `overlapped` (all if null) with `error`; false if there were none.
    bool endOperations(const OVERLAPPED* overlapped, DWORD error);
    // Whether a new read, made active and given what the queue holds, is done at once.
    bool readsAtOnce(PendingRead& read);
    // Moves queued bytes into the read, oldest first. Its interval time-out counts from their
    // arrival, or from its start for bytes that were waiting for it (as a read that found bytes
    // waiting at the device has always counted it).
    void takeQueued(PendingRead& read);
    // Writes bytes[count..size) until the device takes no more, advancing count: ERROR_SUCCESS,
    // or the error that shows the device has gone.
    DWORD sendBytes(const char* bytes, DWORD size, DWORD& count);
    // The device has gone: the reads take what is queued, the read in progress then completes
    // with what it gathered, every other operation fails, and so does every later one once the
    // queue is empty.
    void deviceGone(DWORD error);
    void wakeDriver();

    // PortDriver.cpp: the thread that completes outstanding operations.
    void drive();
    pollfd devicePoll() const;
    int pollTimeout();
    void serviceDevice(short events);
    // One read from the device into the queue, as much as fits.
    void fillQueue(bool hungUp);
    void serveReads();
    void sendWrites();
    void expireReads();
    void finishFrontRead();
    // The first read, which is the one in progress; its time-outs count from when it became so.
    PendingRead& activeRead();

    const int deviceFd;
    // An eventfd that wakes the driver's poll when operations are added or ended.
    const int wakeFd;
    std::mutex mutex;
    std::condition_variable finished;
    InputQueue queued;
    // When the newest queued bytes came: a read that takes them has had its latest byte then.
    Clock::time_point lastArrival;
    std::deque<PendingRead> reads;
    std::deque<PendingWrite> writes;
    COMMTIMEOUTS timeoutsInForce{};
    DWORD goneError = ERROR_SUCCESS;
    bool closing = false;
    std::thread driver;
};

}
