// The thread that reads a port's device into its input queue and completes its outstanding reads and writes.
#include "Port.h"

#include "ErrorCodes.h"
#include "LineSettings.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>

namespace serial {

namespace {

// Output that has not moved for this long is held back (by flow control, or a device that does
// not read), and output is not waited for longer than the whole bound, whatever the rate.
constexpr auto DrainStall = std::chrono::milliseconds(50);
constexpr auto DrainBound = std::chrono::milliseconds(500);
constexpr auto DrainPoll = std::chrono::milliseconds(2);

int OutputQueued(int fd)
{
    int queued = 0;
    return os::Ioctl(fd, TIOCOUTQ, &queued) == -1 ? 0 : queued;
}

void AwaitOutputDraining(int fd)
{
    const auto start = Clock::now();
    auto movedAt = start;
    for (int queued = OutputQueued(fd); queued > 0; ) {
        const auto now = Clock::now();
        if (now - movedAt >= DrainStall || now - start >= DrainBound)
            return;
        std::this_thread::sleep_for(DrainPoll);
        const int left = OutputQueued(fd);
        if (left < queued)
            movedAt = Clock::now();
        queued = left;
    }
}

// A purge does not reach output a driver has already handed on: cdc_acm's write requests to a
// device that does not read stay in flight, and close() waits up to closing_wait for them. That
// wait ends early on a signal, and the close then goes on and cancels them. So the descriptor is
// closed on a thread of its own, which is interrupted (SIGURG, ignored by default and by this
// handler alike) for as long as the close waits. Without a thread, the close waits.
constexpr auto CloseWait = std::chrono::milliseconds(50);

void Interrupted(int) {}

void CatchInterruptions()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = Interrupted;
        sigemptyset(&action.sa_mask);
        sigaction(SIGURG, &action, nullptr);
    });
}

void CloseWithoutWaiting(int fd)
{
    CatchInterruptions();
    std::mutex mutex;
    std::condition_variable closed;
    bool done = false;
    std::thread closer;
    try {
        closer = os::StartThread([&] {
            sigset_t interruption;
            sigemptyset(&interruption);
            sigaddset(&interruption, SIGURG);
            pthread_sigmask(SIG_UNBLOCK, &interruption, nullptr);
            os::Close(fd);
            std::lock_guard lock(mutex);
            done = true;
            closed.notify_one();
        });
    } catch (const std::system_error&) {
        os::Close(fd);
        return;
    }
    std::unique_lock lock(mutex);
    while (!closed.wait_for(lock, CloseWait, [&] { return done; }))
        pthread_kill(closer.native_handle(), SIGURG);
    lock.unlock();
    closer.join();
}

}

Port::Port(int device, int wake) : deviceFd_(device), wakeFd_(wake), driver_(os::StartThread([this] { Drive(); })) {}

Port::~Port()
{
    if (driver_.joinable())
        Close();
}

void Port::Close()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        EndOperations(nullptr, ERROR_OPERATION_ABORTED);
        queued_.Clear();
    }
    WakeDriver();
    driver_.join();
    os::Close(wakeFd_);
    ReleaseDevice();
}

// A tty's close waits for its output to drain, up to the driver's closing_wait (30 s by
// default): with flow control holding the output back, Disconnect would freeze the window that
// long. Windows purges a port's pending writes when its handle closes, but a write it completed
// has gone to the hardware; here a completed write's bytes may still wait in the driver. So what
// still drains is let go on, as long as it keeps going, and the rest is purged. And a tty that
// outlives this handle (a pseudo-terminal whose other side is still open) would go on refusing
// opens if its exclusive hold were left set. A device that has gone fails every call, which
// changes nothing.
void Port::ReleaseDevice()
{
    AwaitOutputDraining(deviceFd_);
    PurgeLine(deviceFd_, TCOFLUSH);
    os::Ioctl(deviceFd_, TIOCNXCL, nullptr);
    CloseWithoutWaiting(deviceFd_);
}

void Port::WakeDriver()
{
    const std::uint64_t one = 1;
    os::Write(wakeFd_, &one, sizeof one);
}

void Port::DeviceGone(DWORD error)
{
    if (goneError_ == ERROR_SUCCESS)
        goneError_ = error;
    ServeReads();
    if (!reads_.empty())
        FinishFrontRead();
    EndOperations(nullptr, goneError_);
}

void Port::Drive()
{
    std::unique_lock lock(mutex_);
    while (!closing_) {
        pollfd watched[2] = {DevicePoll(), {wakeFd_, POLLIN, 0}};
        const int timeout = PollTimeout();
        lock.unlock();
        const int ready = os::Poll(watched, 2, timeout);
        const int pollError = errno;
        if (ready > 0 && (watched[1].revents & POLLIN)) {
            std::uint64_t wakes;
            os::Read(wakeFd_, &wakes, sizeof wakes);
        }
        lock.lock();
        if (ready == -1)
            DeviceGone(WindowsError(pollError));
        else
            ServiceDevice(watched[0].revents);
        ExpireReads();
    }
}

// The device is watched for input whenever the queue takes input, whether or not a read waits,
// and for nothing once it has gone, since after a hang-up poll reports POLLHUP at once, every
// time, and watching it then would spin. A queue that takes no input leaves the bytes in the tty,
// which holds back the sender.
pollfd Port::DevicePoll() const
{
    short events = 0;
    if (queued_.TakesInput())
        events |= POLLIN;
    if (!writes_.empty())
        events |= POLLOUT;
    const bool watched = events != 0 && goneError_ == ERROR_SUCCESS;
    return {watched ? deviceFd_ : -1, events, 0};
}

int Port::PollTimeout()
{
    if (reads_.empty())
        return -1;
    const PendingRead& read = ActiveRead();
    const auto deadline = ReadDeadline(read.timeouts, read.size, *read.startedAt, read.lastByteAt);
    if (!deadline)
        return -1;
    // Rounded up, so that the poll does not end just before the deadline and go round again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<std::int64_t>(left, INT32_MAX)) : 0;
}

void Port::ServiceDevice(short events)
{
    const bool hungUp = events & (POLLHUP | POLLERR);
    if (queued_.TakesInput() && (hungUp || (events & POLLIN)))
        FillQueue(hungUp);
    if (!writes_.empty() && (hungUp || (events & POLLOUT)))
        SendWrites();
}

void Port::FillQueue(bool hungUp)
{
    const std::span<char> space = queued_.FreeSpace();
    const ssize_t got = os::Read(deviceFd_, space.data(), space.size());
    if (got > 0) {
        queued_.Added(static_cast<std::size_t>(got));
        lastArrival_ = Clock::now();
        ServeReads();
    } else if (got == -1 && errno != EAGAIN) {
        DeviceGone(WindowsError(errno));
    } else if (hungUp) {
        // With VMIN 0 a read that finds nothing returns 0; only after a hang-up is it the end.
        DeviceGone(ERROR_DEVICE_NOT_CONNECTED);
    }
}

void Port::ServeReads()
{
    while (!reads_.empty() && !queued_.Empty()) {
        PendingRead& read = ActiveRead();
        TakeQueued(read);
        if (read.count < read.size)
            return;
        FinishFrontRead();
    }
}

void Port::SendWrites()
{
    while (!writes_.empty()) {
        PendingWrite& write = writes_.front();
        const DWORD size = static_cast<DWORD>(write.bytes.size());
        if (const DWORD error = SendBytes(write.bytes.data(), size, write.count); error != ERROR_SUCCESS) {
            DeviceGone(error);
            return;
        }
        if (write.count < size)
            return;
        Finish(write.overlapped, ERROR_SUCCESS, write.count);
        writes_.pop_front();
    }
}

void Port::ExpireReads()
{
    while (!reads_.empty()) {
        const PendingRead& read = ActiveRead();
        const auto deadline = ReadDeadline(read.timeouts, read.size, *read.startedAt, read.lastByteAt);
        if (!deadline || Clock::now() < *deadline)
            return;
        FinishFrontRead();
    }
}

void Port::FinishFrontRead()
{
    PendingRead& read = reads_.front();
    std::copy_n(read.bytes.data(), read.count, read.buffer);
    Finish(read.overlapped, ERROR_SUCCESS, read.count);
    reads_.pop_front();
}

Port::PendingRead& Port::ActiveRead()
{
    PendingRead& read = reads_.front();
    if (!read.startedAt)
        read.startedAt = Clock::now();
    return read;
}

}
