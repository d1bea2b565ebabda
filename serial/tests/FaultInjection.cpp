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

// Null until InjectFaults. The entries of Faulty use it unchecked, so it must be set before that
// table is in force.
Faults* faults = nullptr;

const serial::SystemCalls& Real() { return serial::RealSystemCalls(); }

// Every other call of a kind fails with EINTR, the first one included, and is counted.
bool Interrupt(Call call)
{
    // exchange clears the mark as it reads it. The first call finds false, sets the mark below and
    // fails; the retry finds true, clears it and goes through; the call after that fails again.
    if (!faults->interrupting || faults->passNext[call].exchange(false))
        return false;
    faults->passNext[call] = true;
    ++faults->interruptions[call];
    errno = EINTR;
    return true;
}

bool IsPort(int fd) { return fd == faults->portFd; }

// True on every other call: the fault and the real call take turns.
bool ThisTime() { return !faults->alternate.exchange(!faults->alternate); }

int FailWith(int error)
{
    errno = error;
    return -1;
}

ssize_t FaultyRead(int fd, void* buffer, std::size_t count)
{
    if (IsPort(fd) && faults->readFails)
        return FailWith(EIO);
    // ThisTime comes last so that only port reads under this fault use up a turn. With alternate
    // initially false, the first such read returns 0 bytes and the second is real.
    if (IsPort(fd) && faults->zeroByteReads && ThisTime())
        return 0;
    return Real().read(fd, buffer, count);
}

void CountPortRead(ssize_t got)
{
    // errno is looked at only when got is -1, so nothing that could change it may come between the
    // read and this check.
    if (got > 0)
        faults->portBytesRead += static_cast<std::size_t>(got);
    else if (got == 0 || errno != EAGAIN)
        ++faults->portReadsWithNothing;
}

const serial::SystemCalls Faulty{
    [](const char* path, int flags) {
        if (Interrupt(Open))
            return -1;
        if (const int error = faults->openErrno)
            return FailWith(error);
        const int fd = Real().open(path, flags);
        // The latest open is taken to be the port; a failed one stores -1.
        faults->portFd = fd;
        return fd;
    },
    // As Linux does: the descriptor is gone even when close reports EINTR.
    [](int fd) {
        int expected = fd;
        // Forgets the port only if this is its descriptor, and does so before the real close,
        // after which another thread may be given the same number.
        faults->portFd.compare_exchange_strong(expected, -1);
        const int result = Real().close(fd);
        // The real close has to come first: os::Close does not retry on EINTR, so failing before
        // it would leak the descriptor.
        return Interrupt(Close) ? -1 : result;
    },
    [](int fd, void* buffer, std::size_t count) -> ssize_t {
        if (Interrupt(Read))
            return -1;
        const ssize_t got = FaultyRead(fd, buffer, count);
        if (IsPort(fd))
            CountPortRead(got);
        return got;
    },
    [](int fd, const void* buffer, std::size_t count) -> ssize_t {
        if (Interrupt(Write))
            return -1;
        if (IsPort(fd) && faults->writeFails)
            return FailWith(EIO);
        if (IsPort(fd) && faults->writeStalls)
            return FailWith(EAGAIN);
        // Takes at most 3 bytes on every other call. Writing 8 bytes takes six calls: EAGAIN, 3,
        // EAGAIN, 3, EAGAIN, 2.
        if (IsPort(fd) && faults->shortWrites)
            return ThisTime() ? FailWith(EAGAIN) : Real().write(fd, buffer, std::min<std::size_t>(count, 3));
        return Real().write(fd, buffer, count);
    },
    [](pollfd* fds, nfds_t count, int timeoutMs) {
        if (Interrupt(Poll))
            return -1;
        // A device that never takes a byte never shows as writable either.
        for (nfds_t i = 0; i < count; ++i)
            if (IsPort(fds[i].fd) && faults->writeStalls)
                fds[i].events &= ~POLLOUT;
        // Without POLLOUT the poll still reports input, and otherwise sleeps instead of returning
        // at once for a write that would get EAGAIN. The bit is cleared in the caller's own array.
        return Real().poll(fds, count, timeoutMs);
    },
    [](int fd, unsigned long request, void* argument) {
        if (Interrupt(Ioctl))
            return -1;
        // Reports success without reaching the driver, so the caller can discover the refusal only
        // by reading the rate back. A refusedRate of 0 matches nothing.
        if (IsPort(fd) && SetsRate(request, argument, faults->refusedRate))
            return 0;
        return Real().ioctl(fd, request, argument);
    },
    [](int fd, int operation) { return Interrupt(Flock) ? -1 : Real().flock(fd, operation); },
    [](const char* path, struct stat* status) { return Interrupt(Stat) ? -1 : Real().stat(path, status); },
    [](int fd, termios* settings) { return Interrupt(Tcgetattr) ? -1 : Real().tcgetattr(fd, settings); },
    [](int fd, int when, const termios* settings) {
        return Interrupt(Tcsetattr) ? -1 : Real().tcsetattr(fd, when, settings);
    },
    [](unsigned initialValue, int flags) { return Interrupt(Eventfd) ? -1 : Real().eventfd(initialValue, flags); },
    [](std::function<void()> body) {
        if (faults->threadFails)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return Real().startThread(std::move(body));
    },
    [](std::condition_variable& finished, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit,
       const std::function<bool()>& done) {
        // A failed exchange reloads wakes and the loop tests it again, so the count never drops
        // below zero: with earlyWakes at 1 and two threads waiting, exactly one is woken early.
        for (int wakes = faults->earlyWakes; wakes > 0;)
            if (faults->earlyWakes.compare_exchange_weak(wakes, wakes - 1))
                return serial::PortWait::SignalledEarly;
        return Real().waitOnPort(finished, lock, limit, done);
    },
};

}  // namespace

void InjectFaults(Faults& injected)
{
    // Set before the table is swapped, because a driver thread may enter Faulty as soon as it is
    // in force.
    faults = &injected;
    serial::UseSystemCalls(Faulty);
}

void StopInjectingFaults()
{
    // The faults pointer stays set, since a thread may still be inside one of Faulty's entries;
    // the Faults object must outlast such calls.
    serial::UseSystemCalls(serial::RealSystemCalls());
}
