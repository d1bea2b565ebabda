// The thread that takes a port's input off its device for the read in progress and completes its outstanding reads and writes.
#include "Port.h"

#include "ErrorCodes.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace serial {

Port::Port(int device, int wake) : deviceFd(device), wakeFd(wake), driver(os::startThread([this] { drive(); })) {}

Port::~Port()
{
    if (driver.joinable())
        close();
}

void Port::close()
{
    {
        std::lock_guard lock(mutex);
        closing = true;
        endOperations(nullptr, ERROR_OPERATION_ABORTED);
    }
    wakeDriver();
    driver.join();
    os::close(wakeFd);
    os::close(deviceFd);
}

void Port::wakeDriver()
{
    const std::uint64_t one = 1;
    os::write(wakeFd, &one, sizeof one);
}

void Port::deviceGone(DWORD error)
{
    if (goneError == ERROR_SUCCESS)
        goneError = error;
    if (!reads.empty())
        finishFrontRead();
    endOperations(nullptr, goneError);
}

void Port::drive()
{
    std::unique_lock lock(mutex);
    while (!closing) {
        pollfd watched[2] = {devicePoll(), {wakeFd, POLLIN, 0}};
        const int timeout = pollTimeout();
        lock.unlock();
        const int ready = os::poll(watched, 2, timeout);
        const int pollError = errno;
        if (ready > 0 && (watched[1].revents & POLLIN)) {
            std::uint64_t wakes;
            os::read(wakeFd, &wakes, sizeof wakes);
        }
        lock.lock();
        if (ready == -1)
            deviceGone(windowsError(pollError));
        else
            serviceDevice(watched[0].revents);
        expireReads();
    }
}

// The device is watched for input only while a read waits for it, and for nothing once it has
// gone, since after a hang-up poll reports POLLHUP at once, every time, and watching it then
// would spin.
pollfd Port::devicePoll() const
{
    short events = 0;
    if (!reads.empty())
        events |= POLLIN;
    if (!writes.empty())
        events |= POLLOUT;
    const bool watched = events != 0 && goneError == ERROR_SUCCESS;
    return {watched ? deviceFd : -1, events, 0};
}

int Port::pollTimeout()
{
    if (reads.empty())
        return -1;
    const PendingRead& read = activeRead();
    const auto deadline = readDeadline(read.timeouts, read.size, *read.startedAt, read.lastByteAt);
    if (!deadline)
        return -1;
    // Rounded up, so that the poll does not end just before the deadline and go round again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(std::min<std::int64_t>(left, INT32_MAX)) : 0;
}

void Port::serviceDevice(short events)
{
    const bool hungUp = events & (POLLHUP | POLLERR);
    if (!reads.empty() && (hungUp || (events & POLLIN)))
        serveRead(hungUp);
    if (!writes.empty() && (hungUp || (events & POLLOUT)))
        sendWrites();
}

void Port::serveRead(bool hungUp)
{
    PendingRead& read = activeRead();
    const DWORD before = read.count;
    if (const DWORD error = takeFromDevice(read); error != ERROR_SUCCESS)
        deviceGone(error);
    else if (read.count == read.size)
        finishFrontRead();
    else if (read.count == before && hungUp)
        // With VMIN 0 a read that finds nothing returns 0; only after a hang-up is it the end.
        deviceGone(ERROR_DEVICE_NOT_CONNECTED);
}

void Port::sendWrites()
{
    while (!writes.empty()) {
        PendingWrite& write = writes.front();
        const DWORD size = static_cast<DWORD>(write.bytes.size());
        if (const DWORD error = sendBytes(write.bytes.data(), size, write.count); error != ERROR_SUCCESS) {
            deviceGone(error);
            return;
        }
        if (write.count < size)
            return;
        finish(write.overlapped, ERROR_SUCCESS, write.count);
        writes.pop_front();
    }
}

void Port::expireReads()
{
    while (!reads.empty()) {
        const PendingRead& read = activeRead();
        const auto deadline = readDeadline(read.timeouts, read.size, *read.startedAt, read.lastByteAt);
        if (!deadline || Clock::now() < *deadline)
            return;
        finishFrontRead();
    }
}

void Port::finishFrontRead()
{
    PendingRead& read = reads.front();
    std::copy_n(read.bytes.data(), read.count, read.buffer);
    finish(read.overlapped, ERROR_SUCCESS, read.count);
    reads.pop_front();
}

Port::PendingRead& Port::activeRead()
{
    PendingRead& read = reads.front();
    if (!read.startedAt)
        read.startedAt = Clock::now();
    return read;
}

}
