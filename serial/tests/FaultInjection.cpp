// Faults injected through the serial layer's system-call seam.
#include "FaultInjection.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "SystemCalls.h"

// Whether an ioctl sets the line's rate to `rate`. In FaultRates.cpp, as <asm/termbits.h> defines a
// struct termios of its own.
bool SetsRate(unsigned long request, const void* argument, unsigned rate);

namespace {

Faults* faults = nullptr;

const serial::SystemCalls& real() { return serial::realSystemCalls(); }

// Every other call of a kind fails with EINTR, the first one included, and is counted.
bool interrupt(Call call)
{
    if (!faults->interrupting || faults->passNext[call].exchange(false))
        return false;
    faults->passNext[call] = true;
    ++faults->interruptions[call];
    errno = EINTR;
    return true;
}

bool isPort(int fd) { return fd == faults->portFd; }

// True on every other call: the fault and the real call take turns.
bool thisTime() { return !faults->alternate.exchange(!faults->alternate); }

int failWith(int error)
{
    errno = error;
    return -1;
}

ssize_t faultyRead(int fd, void* buffer, std::size_t count)
{
    if (isPort(fd) && faults->readFails)
        return failWith(EIO);
    if (isPort(fd) && faults->zeroByteReads && thisTime())
        return 0;
    return real().read(fd, buffer, count);
}

void countPortRead(ssize_t got)
{
    if (got > 0)
        faults->portBytesRead += static_cast<std::size_t>(got);
    else if (got == 0 || errno != EAGAIN)
        ++faults->portReadsWithNothing;
}

const serial::SystemCalls faulty{
    [](const char* path, int flags) {
        if (interrupt(Open))
            return -1;
        if (const int error = faults->openErrno)
            return failWith(error);
        const int fd = real().open(path, flags);
        faults->portFd = fd;
        return fd;
    },
    // As Linux does: the descriptor is gone even when close reports EINTR.
    [](int fd) {
        int expected = fd;
        faults->portFd.compare_exchange_strong(expected, -1);
        const int result = real().close(fd);
        return interrupt(Close) ? -1 : result;
    },
    [](int fd, void* buffer, std::size_t count) -> ssize_t {
        if (interrupt(Read))
            return -1;
        const ssize_t got = faultyRead(fd, buffer, count);
        if (isPort(fd))
            countPortRead(got);
        return got;
    },
    [](int fd, const void* buffer, std::size_t count) -> ssize_t {
        if (interrupt(Write))
            return -1;
        if (isPort(fd) && faults->writeFails)
            return failWith(EIO);
        if (isPort(fd) && faults->writeStalls)
            return failWith(EAGAIN);
        if (isPort(fd) && faults->shortWrites)
            return thisTime() ? failWith(EAGAIN) : real().write(fd, buffer, std::min<std::size_t>(count, 3));
        return real().write(fd, buffer, count);
    },
    [](pollfd* fds, nfds_t count, int timeoutMs) {
        if (interrupt(Poll))
            return -1;
        // A device that never takes a byte never shows as writable either.
        for (nfds_t i = 0; i < count; ++i)
            if (isPort(fds[i].fd) && faults->writeStalls)
                fds[i].events &= ~POLLOUT;
        return real().poll(fds, count, timeoutMs);
    },
    [](int fd, unsigned long request, void* argument) {
        if (interrupt(Ioctl))
            return -1;
        if (isPort(fd) && SetsRate(request, argument, faults->refusedRate))
            return 0;
        return real().ioctl(fd, request, argument);
    },
    [](int fd, int operation) { return interrupt(Flock) ? -1 : real().flock(fd, operation); },
    [](const char* path, struct stat* status) { return interrupt(Stat) ? -1 : real().stat(path, status); },
    [](int fd, termios* settings) { return interrupt(Tcgetattr) ? -1 : real().tcgetattr(fd, settings); },
    [](int fd, int when, const termios* settings) {
        return interrupt(Tcsetattr) ? -1 : real().tcsetattr(fd, when, settings);
    },
    [](unsigned initialValue, int flags) { return interrupt(Eventfd) ? -1 : real().eventfd(initialValue, flags); },
    [](std::function<void()> body) {
        if (faults->threadFails)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return real().startThread(std::move(body));
    },
};

}  // namespace

void InjectFaults(Faults& injected)
{
    faults = &injected;
    serial::useSystemCalls(faulty);
}

void StopInjectingFaults()
{
    serial::useSystemCalls(serial::realSystemCalls());
}
