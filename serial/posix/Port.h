// An open port: its device, its outstanding operations and the thread that serves them.
#pragma once

#include "Handles.h"
#include "InputQueue.h"
#include "ReadTimeouts.h"

#include <chrono>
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

// As a Windows serial driver does, the port's thread reads the device into the port's input queue
// whether or not a read waits, and reads are served from that queue. A full queue is not read into
// further, so the tty's buffer in the kernel fills and holds back the sender. Closing the handle
// discards what is queued, as Windows purges a port's queue when its last handle closes.
class Port : public HandleObject {
public:
    // Opens the device for exclusive use with its line raw; the Windows error if that fails.
    static std::variant<std::shared_ptr<Port>, DWORD> Open(const std::string& devicePath);

    Port(int device, int wake);
    // Only a port that never reached the handle table is destroyed unclosed; it is closed then.
    ~Port() override;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Ends every outstanding operation (ERROR_OPERATION_ABORTED), discards the input queue and
    // releases the device; nothing more is taken off the line once it has begun, and nothing is
    // written into the callers' buffers or OVERLAPPED records once it returns.
    void Close() override;

    int Device() const { return deviceFd_; }
    COMMTIMEOUTS Timeouts();
    void SetTimeouts(const COMMTIMEOUTS& timeouts);
    // The queue sizes SetupComm was last given. A Windows driver takes them only as a
    // recommendation, and so does this layer, whose input queue keeps its own size: they are kept
    // so that what a program asked for can be read back.
    struct QueueSizes {
        DWORD in;
        DWORD out;
    };
    QueueSizes RecommendedQueues();
    void RecommendQueues(QueueSizes sizes);

    // ReadFile and WriteFile: TRUE if done at once, else FALSE with ERROR_IO_PENDING (outstanding)
    // or another error (failed, nothing outstanding). As on Windows, a read's bytes reach the
    // caller's buffer only when it succeeds: a read that ends otherwise leaves the buffer alone,
    // and its bytes are lost.
    BOOL Read(void* buffer, DWORD size, DWORD* bytesRead, OVERLAPPED* overlapped);
    BOOL Write(const void* bytes, DWORD size, DWORD* bytesWritten, OVERLAPPED* overlapped);
    // The outcome of an operation, waiting for it up to `milliseconds` (INFINITE: without limit).
    BOOL Result(OVERLAPPED* overlapped, DWORD* bytesTransferred, DWORD milliseconds);
    // Ends the outstanding operations on `overlapped`, or all of them if it is null.
    BOOL Cancel(OVERLAPPED* overlapped);

private:
    struct PendingRead {
        OVERLAPPED* overlapped;
        char* buffer;
        DWORD size;
        DWORD count;
        COMMTIMEOUTS timeouts;
        std::optional<Clock::time_point> startedAt;
        std::optional<Clock::time_point> lastByteAt;
        // What the read has taken so far; copied to `buffer` when it succeeds.
        std::vector<char> bytes;
    };
    struct PendingWrite {
        OVERLAPPED* overlapped;
        std::vector<char> bytes;
        DWORD count;
    };
    // All members below and everything the driver does are under `mutex_`, except the poll.
    bool IsPending(const OVERLAPPED* overlapped) const;
    // Waits up to `limit` for the operation: ERROR_SUCCESS once it is done, else why the wait ended.
    DWORD AwaitFor(const OVERLAPPED* overlapped, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit);
    void Finish(OVERLAPPED* overlapped, DWORD error, DWORD count);
    // Ends the operations on `overlapped` (all if null) with `error`; false if there were none.
    bool EndOperations(const OVERLAPPED* overlapped, DWORD error);
    // Whether a new read of `size` bytes, with no other read before it, is done at once.
    bool CompletesAtOnce(DWORD size) const;
    // Moves queued bytes into the read, oldest first. Its interval time-out counts from their
    // arrival, or from its start for bytes that were waiting for it.
    void TakeQueued(PendingRead& read);
    // Gives queued bytes to the reads in order, completing each that is filled.
    void ServeReads();
    // Writes bytes[count..size) until the device takes no more, advancing count: ERROR_SUCCESS,
    // or the error that shows the device has gone.
    DWORD SendBytes(const char* bytes, DWORD size, DWORD& count);
    // The device has gone: the reads take what is queued, the read in progress then completes
    // with what it gathered, every other operation fails, and so does every later one once the
    // queue is empty.
    void DeviceGone(DWORD error);
    void WakeDriver();
    // Purges the output still to be sent, gives up the exclusive hold and closes the device.
    void ReleaseDevice();

    // PortDriver.cpp: the thread that completes outstanding operations.
    void Drive();
    pollfd DevicePoll() const;
    int PollTimeout();
    void ServiceDevice(short events);
    // One read from the device into the queue, as much as fits in one piece.
    void FillQueue(bool hungUp);
    void SendWrites();
    void ExpireReads();
    // The read in progress succeeds with what it has taken.
    void FinishFrontRead();
    // The first read, which is the one in progress; its time-outs count from when it became so.
    PendingRead& ActiveRead();

    const int deviceFd_;
    // An eventfd that wakes the driver's poll when operations are added or ended.
    const int wakeFd_;
    std::mutex mutex_;
    std::condition_variable finished_;
    InputQueue queued_;
    // When the newest queued bytes came: a read that takes them has had its latest byte then.
    Clock::time_point lastArrival_;
    std::deque<PendingRead> reads_;
    std::deque<PendingWrite> writes_;
    COMMTIMEOUTS timeoutsInForce_{};
    QueueSizes recommendedQueues_{};
    DWORD goneError_ = ERROR_SUCCESS;
    bool closing_ = false;
    std::thread driver_;
};

}
