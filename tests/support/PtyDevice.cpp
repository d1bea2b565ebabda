// A pseudo-terminal that plays the device on a serial line.
#include "PtyDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace {

std::runtime_error SystemError(const std::string& call)
{
    return std::runtime_error(call + " failed");
}

}  // namespace

PtyDevice::PtyDevice(int port)
{
    char pattern[] = "/tmp/comline-ports-XXXXXX";
    if (!mkdtemp(pattern))
        throw SystemError("mkdtemp");
    directory_ = pattern;
    char name[128];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw SystemError("openpty");
    slavePath_ = name;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    linkPath_ = directory_ + "/COM" + std::to_string(port);
    std::filesystem::create_symlink(slavePath_, linkPath_);
    setenv("COMLINE_PORTS", directory_.c_str(), 1);
}

PtyDevice::~PtyDevice()
{
    Vanish();
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void PtyDevice::Write(const ByteString& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else {
            pollfd waiting{master_, POLLOUT, 0};
            poll(&waiting, 1, 100);
        }
    }
}

ByteString PtyDevice::Read(std::size_t count, std::chrono::milliseconds patience)
{
    ByteString bytes;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    char chunk[4096];
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{master_, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0)
            continue;
        ssize_t n = read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
        if (n > 0)
            bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

ByteString PtyDevice::Drain(std::chrono::milliseconds quiet)
{
    ByteString bytes;
    char chunk[4096];
    pollfd waiting{master_, POLLIN, 0};
    while (poll(&waiting, 1, static_cast<int>(quiet.count())) > 0) {
        ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

void PtyDevice::Vanish()
{
    if (slave_ >= 0)
        close(slave_);
    if (master_ >= 0)
        close(master_);
    slave_ = master_ = -1;
}
