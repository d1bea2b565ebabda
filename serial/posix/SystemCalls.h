// The system calls the serial layer makes, behind one table that tests can replace to inject faults.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/types.h>
#include <thread>

struct stat;
struct termios;

namespace serial {

// How a wait for an operation on a port ended.
enum class PortWait { Done, TimedOut, SignalledEarly };

// One entry per call, with the real call's meaning, result and errno. Every call the layer makes
// on a device, its wake-up eventfd or a device path goes through the retrying wrappers below,
// which use the table in force. (Looking up the port map only reads a directory, and does not.)
// Starting a port's thread is here too, as it is the one other call that can fail for want of
// resources: it throws std::system_error as std::thread does. So is the wait for an operation with no
// event of its own: Windows waits on the port's handle then, which other I/O on the port may signal
// before the operation is done; the real wait here ends only when it is done or the time is up.
struct SystemCalls {
    int (*open)(const char* path, int flags);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void* buffer, std::size_t count);
    ssize_t (*write)(int fd, const void* buffer, std::size_t count);
    int (*poll)(pollfd* fds, nfds_t count, int timeoutMs);
    int (*ioctl)(int fd, unsigned long request, void* argument);
    int (*flock)(int fd, int operation);
    int (*stat)(const char* path, struct stat* status);
    int (*tcgetattr)(int fd, termios* settings);
    int (*tcsetattr)(int fd, int when, const termios* settings);
    int (*eventfd)(unsigned initialValue, int flags);
    std::thread (*startThread)(std::function<void()> body);
    PortWait (*waitOnPort)(std::condition_variable& finished, std::unique_lock<std::mutex>& lock,
                           std::chrono::milliseconds limit, const std::function<bool()>& done);
};

// The real calls.
const SystemCalls& RealSystemCalls();

// For tests only: makes the layer use these calls from now on (the table must outlive that use).
// Pass RealSystemCalls() to go back.
void UseSystemCalls(const SystemCalls& calls);

// The calls as the layer makes them: each is repeated while it fails with EINTR, so that no
// interrupted call is ever seen as a failure. close is the exception (see SystemCalls.cpp).
namespace os {
int Open(const char* path, int flags);
int Close(int fd);
ssize_t Read(int fd, void* buffer, std::size_t count);
ssize_t Write(int fd, const void* buffer, std::size_t count);
int Poll(pollfd* fds, nfds_t count, int timeoutMs);
int Ioctl(int fd, unsigned long request, void* argument);
int Flock(int fd, int operation);
int Stat(const char* path, struct stat* status);
int Tcgetattr(int fd, termios* settings);
int Tcsetattr(int fd, int when, const termios* settings);
int Eventfd(unsigned initialValue, int flags);
std::thread StartThread(std::function<void()> body);
PortWait WaitOnPort(std::condition_variable& finished, std::unique_lock<std::mutex>& lock,
                    std::chrono::milliseconds limit, const std::function<bool()>& done);
}

}
