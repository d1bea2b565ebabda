// The table of system calls the serial layer makes, and the wrappers that retry interrupted calls.
#include "SystemCalls.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace serial {

namespace {

// Sends the serial layer's system calls through a table that can be swapped while threads are
// running. Each wrapper in os fetches the table in force through Calls() and makes its call from
// there. Those that report failure as -1 with errno also go through Retried, except Close. The
// initialisers below are matched to the members of SystemCalls by position, so both must keep the
// same order.
const SystemCalls RealCalls{
    [](const char* path, int flags) { return ::open(path, flags); },
    ::close,
    ::read,
    ::write,
    ::poll,
    [](int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); },
    ::flock,
    [](const char* path, struct stat* status) { return ::stat(path, status); },
    ::tcgetattr,
    ::tcsetattr,
    [](unsigned initialValue, int flags) { return ::eventfd(initialValue, flags); },
    [](std::function<void()> body) { return std::thread(std::move(body)); },
    [](std::condition_variable& finished, std::unique_lock<std::mutex>& lock, std::chrono::milliseconds limit,
       const std::function<bool()>& done) {
        // wait_for returns the last value of done(), so an operation that finishes just as the
        // limit expires still counts as Done. SignalledEarly never comes from here.
        return finished.wait_for(lock, limit, done) ? PortWait::Done : PortWait::TimedOut;
    },
};

// Driver threads read the table while a test may swap it, hence atomic.
std::atomic<const SystemCalls*> callsInForce{&RealCalls};

const SystemCalls& Calls() { return *callsInForce.load(); }

// Works for any call that returns -1 and sets errno, whether the result is int or ssize_t. The
// wrappers' lambdas call Calls() inside, so each attempt looks the table up again and a swap takes
// effect even between retries.
template <typename Call>
auto Retried(Call call)
{
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

}

const SystemCalls& RealSystemCalls() { return RealCalls; }

void UseSystemCalls(const SystemCalls& replacement) { callsInForce.store(&replacement); }

namespace os {

int Open(const char* path, int flags)
{
    return Retried([&] { return Calls().open(path, flags); });
}

// Linux releases the descriptor even when close reports EINTR; closing again could close a
// descriptor another thread has just been given, so an interrupted close counts as done.
int Close(int fd)
{
    const int result = Calls().close(fd);
    return result == -1 && errno == EINTR ? 0 : result;
}

ssize_t Read(int fd, void* buffer, std::size_t count)
{
    // Repeating is harmless to the data: a read interrupted after some bytes have arrived returns
    // their count, and EINTR means none were transferred.
    return Retried([&] { return Calls().read(fd, buffer, count); });
}

ssize_t Write(int fd, const void* buffer, std::size_t count)
{
    return Retried([&] { return Calls().write(fd, buffer, count); });
}

int Poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    // Each retry starts again with the full timeoutMs, so a 100 ms poll interrupted after 60 ms
    // can last 160 ms.
    return Retried([&] { return Calls().poll(fds, count, timeoutMs); });
}

int Ioctl(int fd, unsigned long request, void* argument)
{
    return Retried([&] { return Calls().ioctl(fd, request, argument); });
}

int Flock(int fd, int operation)
{
    return Retried([&] { return Calls().flock(fd, operation); });
}

int Stat(const char* path, struct stat* status)
{
    return Retried([&] { return Calls().stat(path, status); });
}

int Tcgetattr(int fd, termios* settings)
{
    return Retried([&] { return Calls().tcgetattr(fd, settings); });
}

int Tcsetattr(int fd, int when, const termios* settings)
{
    return Retried([&] { return Calls().tcsetattr(fd, when, settings); });
}

int Eventfd(unsigned initialValue, int flags)
{
    return Retried([&] { return Calls().eventfd(initialValue, flags); });
}

// Not wrapped in Retried, as failure arrives as an exception and not as -1 with errno.
std::thread StartThread(std::function<void()> body) { return Calls().startThread(std::move(body)); }

PortWait WaitOnPort(std::condition_variable& finished, std::unique_lock<std::mutex>& lock,
                    std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    // The caller must hold the lock. The real wait releases it while sleeping and holds it again
    // whenever done() runs and on return.
    return Calls().waitOnPort(finished, lock, limit, done);
}

}

}
