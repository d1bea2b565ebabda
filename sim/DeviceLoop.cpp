// The simulator's one loop: reads commands from the line and writes the replies as fast as the line takes them.
#include "DeviceLoop.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace sim {
namespace {

// How long the loop stays off the master after it reported a hang-up. A hung-up master polls ready at once, every
// time, so watching it straight away again would spin.
constexpr timespec HangUpPause{0, 50'000'000};

// ppoll lets a blocked signal in only when it has to wait: when a descriptor is ready at once (standard input on
// /dev/zero is, every time, and so is a line that takes a long reply as fast as it comes) it restores the caller's
// mask on its way out and the signal stays pending. A moment with the wait's mask in force delivers it.
void LetPendingSignalsIn(const sigset_t& waitMask)
{
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, &waitMask, &blocked);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

bool IsTransient(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

DeviceLoop::DeviceLoop(const LoopSettings& settings)
    : settings_(settings)
{
}

void DeviceLoop::Run(const volatile std::sig_atomic_t& stop, const sigset_t& waitMask)
{
    while (!stop && !stdinEnded_) {
        const bool wantsWrite = !outbox_.Pending().empty();
        pollfd fds[2] = {{hungUp_ ? -1 : settings_.master, static_cast<short>(POLLIN | (wantsWrite ? POLLOUT : 0)), 0},
                         {settings_.watchStdin ? STDIN_FILENO : -1, POLLIN, 0}};
        const int ready = ppoll(fds, 2, hungUp_ ? &HangUpPause : nullptr, &waitMask);
        hungUp_ = false;
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN)
            ReadLine();
        else if (fds[0].revents & (POLLHUP | POLLERR))
            hungUp_ = true;
        if ((fds[0].revents & POLLOUT) && !hungUp_)
            WriteLine();
        if (fds[1].revents)
            ReadStdin();
        LetPendingSignalsIn(waitMask);
    }
}

void DeviceLoop::ReadLine()
{
    char buffer[64 * 1024];
    const ssize_t count = read(settings_.master, buffer, sizeof buffer);
    if (count < 0 && IsTransient(errno))
        return;
    if (count <= 0) {
        hungUp_ = true;
        return;
    }
    Log(buffer, static_cast<std::size_t>(count));
    for (std::string& line : splitter_.Feed(std::string_view(buffer, static_cast<std::size_t>(count))))
        outbox_.AddLine(std::move(line));
}

void DeviceLoop::WriteLine()
{
    const std::string_view pending = outbox_.Pending();
    const ssize_t count = write(settings_.master, pending.data(), pending.size());
    if (count >= 0)
        outbox_.Consume(static_cast<std::size_t>(count));
    else if (!IsTransient(errno))
        hungUp_ = true;
}

void DeviceLoop::ReadStdin()
{
    char buffer[4096];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && !IsTransient(errno)))
        stdinEnded_ = true;
}

void DeviceLoop::Log(const char* bytes, std::size_t count)
{
    while (settings_.log >= 0 && count > 0) {
        const ssize_t written = write(settings_.log, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            std::fprintf(stderr, "comline-sim: write log: %s\n", std::strerror(errno));
            settings_.log = -1;
            return;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

} // namespace sim
