// Overlapped reads and writes on a port as the caller starts, polls and cancels them.
#include "Port.h"

#include "ErrorCodes.h"
#include "Events.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace serial {

namespace {

// What Windows keeps in Internal while an operation is outstanding. Once it is done, Internal
// holds the operation's Windows error code (ERROR_SUCCESS if it succeeded).
constexpr ULONG_PTR StatusPending = 0x103;

}

COMMTIMEOUTS Port::Timeouts()
{
    std::lock_guard lock(mutex_);
    return timeoutsInForce_;
}

void Port::SetTimeouts(const COMMTIMEOUTS& timeouts)
{
    std::lock_guard lock(mutex_);
    timeoutsInForce_ = timeouts;
}

Port::QueueSizes Port::RecommendedQueues()
{
    std::lock_guard lock(mutex_);
    return recommendedQueues_;
}

void Port::RecommendQueues(QueueSizes sizes)
{
    std::lock_guard lock(mutex_);
    recommendedQueues_ = sizes;
}

// Windows completes a read at once when the bytes queued fill it, or when the time-outs say to
// return with whatever is there; and here also once the device has gone, when no more can come.
// Reads are served in the order they were made: only the first may complete at once.
BOOL Port::Read(void* buffer, DWORD size, DWORD* bytesRead, OVERLAPPED* overlapped)
{
    std::lock_guard lock(mutex_);
    if (closing_)
        return Fail(ERROR_INVALID_HANDLE);
    if (goneError_ != ERROR_SUCCESS && queued_.Empty())
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    ResetOverlappedEvent(overlapped->hEvent);
    if (reads_.empty() && CompletesAtOnce(size)) {
        // The driver stops reading the device while the queue takes no input.
        const InputQueue::Taken taken = queued_.Take(static_cast<char*>(buffer), size);
        const auto count = static_cast<DWORD>(taken.count);
        if (taken.resumesInput)
            WakeDriver();
        Finish(overlapped, ERROR_SUCCESS, count);
        if (bytesRead)
            *bytesRead = count;
        return TRUE;
    }
    overlapped->Internal = StatusPending;
    reads_.push_back({overlapped, static_cast<char*>(buffer), size, 0, timeoutsInForce_, {}, {}, std::vector<char>(size)});
    ServeReads();
    WakeDriver();
    return Fail(ERROR_IO_PENDING);
}

bool Port::CompletesAtOnce(DWORD size) const
{
    return queued_.Size() >= size || ReadReturnsAtOnce(timeoutsInForce_) || goneError_ != ERROR_SUCCESS;
}

// Reads are served by the driver, which looks at the queue again before it
// polls, or by a caller that wakes it afterwards: a take that resumes input
// needs no wake of its own here.
void Port::TakeQueued(PendingRead& read)
{
    const std::size_t taken = queued_.Take(read.bytes.data() + read.count, read.size - read.count).count;
    if (taken == 0)
        return;
    read.count += static_cast<DWORD>(taken);
    read.lastByteAt = std::max(lastArrival_, *read.startedAt);
}

BOOL Port::Write(const void* bytes, DWORD size, DWORD* bytesWritten, OVERLAPPED* overlapped)
{
    std::lock_guard lock(mutex_);
    if (closing_)
        return Fail(ERROR_INVALID_HANDLE);
    if (goneError_ != ERROR_SUCCESS)
        return Fail(ERROR_DEVICE_NOT_CONNECTED);
    ResetOverlappedEvent(overlapped->hEvent);
    const char* const first = static_cast<const char*>(bytes);
    PendingWrite write{overlapped, {}, 0};
    // Writes go out in the order they were made: only the first may start at once.
    if (writes_.empty()) {
        if (const DWORD error = SendBytes(first, size, write.count); error != ERROR_SUCCESS) {
            DeviceGone(error);
            return Fail(error);
        }
        if (write.count == size) {
            Finish(overlapped, ERROR_SUCCESS, size);
            if (bytesWritten)
                *bytesWritten = size;
            return TRUE;
        }
    }
    write.bytes.assign(first, first + size);
    overlapped->Internal = StatusPending;
    writes_.push_back(std::move(write));
    WakeDriver();
    return Fail(ERROR_IO_PENDING);
}

DWORD Port::SendBytes(const char* bytes, DWORD size, DWORD& count)
{
    while (count < size) {
        const ssize_t sent = os::Write(deviceFd_, bytes + count, size - count);
        if (sent > 0)
            count += static_cast<DWORD>(sent);
        else if (sent == 0 || errno == EAGAIN)
            return ERROR_SUCCESS;
        else
            return WindowsError(errno);
    }
    return ERROR_SUCCESS;
}

BOOL Port::Result(OVERLAPPED* overlapped, DWORD* bytesTransferred, DWORD milliseconds)
{
    std::unique_lock lock(mutex_);
    const auto done = [&] { return !IsPending(overlapped); };
    // A poll (no wait) never sleeps: a wait of zero on the condition variable is still a system
    // call and a trip through the scheduler, and the link polls 40 times a second.
    if (milliseconds == 0 && !done())
        return Fail(ERROR_IO_INCOMPLETE);
    if (milliseconds == INFINITE)
        finished_.wait(lock, done);
    else if (const DWORD error = AwaitFor(overlapped, lock, std::chrono::milliseconds(milliseconds)))
        return Fail(error);
    if (bytesTransferred)
        *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
    if (overlapped->Internal != ERROR_SUCCESS)
        return Fail(static_cast<DWORD>(overlapped->Internal));
    return TRUE;
}

// An operation with its own event is waited for on the event, which only it signals. One without is
// waited for on the port, as Windows does: a wait that ends with the operation still going is no
// time-out, and says so with ERROR_IO_INCOMPLETE.
DWORD Port::AwaitFor(const OVERLAPPED* overlapped, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit)
{
    const auto done = [&] { return !IsPending(overlapped); };
    if (overlapped->hEvent)
        return finished_.wait_for(lock, limit, done) ? ERROR_SUCCESS : WAIT_TIMEOUT;
    switch (os::WaitOnPort(finished_, lock, limit, done)) {
    case PortWait::TimedOut:
        return WAIT_TIMEOUT;
    case PortWait::SignalledEarly:
        return done() ? ERROR_SUCCESS : ERROR_IO_INCOMPLETE;
    case PortWait::Done:
        break;
    }
    return ERROR_SUCCESS;
}

BOOL Port::Cancel(OVERLAPPED* overlapped)
{
    std::lock_guard lock(mutex_);
    if (!EndOperations(overlapped, ERROR_OPERATION_ABORTED))
        return Fail(ERROR_NOT_FOUND);
    WakeDriver();
    return TRUE;
}

bool Port::EndOperations(const OVERLAPPED* overlapped, DWORD error)
{
    const auto end = [&](auto& queue) {
        bool found = false;
        for (auto it = queue.begin(); it != queue.end();) {
            if (overlapped && it->overlapped != overlapped) {
                ++it;
                continue;
            }
            Finish(it->overlapped, error, it->count);
            it = queue.erase(it);
            found = true;
        }
        return found;
    };
    const bool endedReads = end(reads_);
    const bool endedWrites = end(writes_);
    return endedReads || endedWrites;
}

bool Port::IsPending(const OVERLAPPED* overlapped) const
{
    const auto uses = [overlapped](const auto& operation) { return operation.overlapped == overlapped; };
    return std::any_of(reads_.begin(), reads_.end(), uses) || std::any_of(writes_.begin(), writes_.end(), uses);
}

void Port::Finish(OVERLAPPED* overlapped, DWORD error, DWORD count)
{
    overlapped->Internal = error;
    overlapped->InternalHigh = count;
    SetOverlappedEvent(overlapped->hEvent);
    finished_.notify_all();
}

}

namespace {

// Every port is opened for overlapped use, so each read and write needs its OVERLAPPED.
template <typename Action>
BOOL WithPort(HANDLE file, OVERLAPPED* overlapped, Action action)
{
    const auto port = serial::FindHandle<serial::Port>(file);
    if (!port)
        return serial::Fail(ERROR_INVALID_HANDLE);
    if (!overlapped)
        return serial::Fail(ERROR_INVALID_PARAMETER);
    return action(*port);
}

}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, OVERLAPPED* overlapped)
{
    if (bytesRead)
        *bytesRead = 0;
    return WithPort(file, overlapped,
                  [&](serial::Port& port) { return port.Read(buffer, bytesToRead, bytesRead, overlapped); });
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD bytesToWrite, DWORD* bytesWritten, OVERLAPPED* overlapped)
{
    if (bytesWritten)
        *bytesWritten = 0;
    return WithPort(file, overlapped,
                  [&](serial::Port& port) { return port.Write(buffer, bytesToWrite, bytesWritten, overlapped); });
}

BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* bytesTransferred, BOOL wait)
{
    return GetOverlappedResultEx(file, overlapped, bytesTransferred, wait ? INFINITE : 0, FALSE);
}

BOOL GetOverlappedResultEx(HANDLE file, OVERLAPPED* overlapped, DWORD* bytesTransferred, DWORD milliseconds, BOOL)
{
    return WithPort(file, overlapped,
                  [&](serial::Port& port) { return port.Result(overlapped, bytesTransferred, milliseconds); });
}

BOOL CancelIoEx(HANDLE file, OVERLAPPED* overlapped)
{
    const auto port = serial::FindHandle<serial::Port>(file);
    if (!port)
        return serial::Fail(ERROR_INVALID_HANDLE);
    return port->Cancel(overlapped);
}
