// A pseudo-terminal that plays the device on a serial line.
#include "PtyDevice.h"

#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace {

std::runtime_error SystemError(const std::string& call)
{
    return std::runtime_error(call + " failed");
}

}  // namespace

PtyDevice::PtyDevice(int port) : port_(port)
{
    char pattern[] = "/tmp/comline-ports-XXXXXX";
    if (!mkdtemp(pattern))
        throw SystemError("mkdtemp");
    directory_ = pattern;
    line_.emplace();
    std::filesystem::create_symlink(line_->SlavePath(), directory_ + "/COM" + std::to_string(port));
    setenv("COMLINE_PORTS", directory_.c_str(), 1);
}

PtyDevice::~PtyDevice()
{
    Vanish();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    unsetenv("COMLINE_PORTS");
}

std::string PtyDevice::PortName() const
{
    return R"(\\.\COM)" + std::to_string(port_);
}

void PtyDevice::Write(const ByteString& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(MasterFd(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == -1 && errno == EAGAIN) {
            pollfd writable{MasterFd(), POLLOUT, 0};
            poll(&writable, 1, 100);
        } else if (n == -1 && errno != EINTR) {
            throw SystemError("write to the master");
        }
    }
}

ByteString PtyDevice::Read(std::size_t count, std::chrono::milliseconds patience)
{
    ByteString bytes;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    char chunk[4096];
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{MasterFd(), POLLIN, 0};
        if (poll(&readable, 1, 10) <= 0)
            continue;
        const ssize_t n = read(MasterFd(), chunk, std::min(sizeof chunk, count - bytes.size()));
        if (n > 0)
            bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

ByteString PtyDevice::Drain(std::chrono::milliseconds quiet)
{
    ByteString bytes;
    char chunk[4096];
    pollfd readable{MasterFd(), POLLIN, 0};
    while (poll(&readable, 1, static_cast<int>(quiet.count())) > 0) {
        const ssize_t n = read(MasterFd(), chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

int PtyDevice::WaitingAtSlave() const
{
    int waiting = 0;
    ioctl(SlaveFd(), FIONREAD, &waiting);
    return waiting;
}

// The pts number is free at once for any new pty to take, another test's running beside this one
// included: the port's link is left pointing at a name in this device's own folder, which nothing
// takes, so that a port whose device has gone finds none.
void PtyDevice::Vanish()
{
    if (!line_)
        return;
    line_.reset();
    const std::string link = directory_ + "/COM" + std::to_string(port_);
    std::error_code ignored;
    std::filesystem::remove(link, ignored);
    std::filesystem::create_symlink(directory_ + "/vanished", link, ignored);
}
