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

const SystemCalls realCalls{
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
};

// Driver threads read the table while a test may swap it, hence atomic.
std::atomic<const SystemCalls*> callsInForce{&realCalls};

const SystemCalls& calls() { return *callsInForce.load(); }

template <typename Call>
auto retried(Call call)
{
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

}

const SystemCalls& realSystemCalls() { return realCalls; }

void useSystemCalls(const SystemCalls& replacement) { callsInForce.store(&replacement); }

namespace os {

int open(const char* path, int flags)
{
    return retried([&] { return calls().open(path, flags); });
}

// Linux releases the descriptor even when close reports EINTR; closing again could close a
// descriptor another thread has just been given, so an interrupted close counts as done.
int close(int fd)
{
    const int result = calls().close(fd);
    return result == -1 && errno == EINTR ? 0 : result;
}

ssize_t read(int fd, void* buffer, std::size_t count)
{
    return retried([&] { return calls().read(fd, buffer, count); });
}

ssize_t write(int fd, const void* buffer, std::size_t count)
{
    return retried([&] { return calls().write(fd, buffer, count); });
}

int poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    return retried([&] { return calls().poll(fds, count, timeoutMs); });
}

int ioctl(int fd, unsigned long request, void* argument)
{
    return retried([&] { return calls().ioctl(fd, request, argument); });
}

int flock(int fd, int operation)
{
    return retried([&] { return calls().flock(fd, operation); });
}

int stat(const char* path, struct stat* status)
{
    return retried([&] { return calls().stat(path, status); });
}

int tcgetattr(int fd, termios* settings)
{
    return retried([&] { return calls().tcgetattr(fd, settings); });
}

int tcsetattr(int fd, int when, const termios* settings)
{
    return retried([&] { return calls().tcsetattr(fd, when, settings); });
}

int eventfd(unsigned initialValue, int flags)
{
    return retried([&] { return calls().eventfd(initialValue, flags); });
}

std::thread startThread(std::function<void()> body) { return calls().startThread(std::move(body)); }

}

}
