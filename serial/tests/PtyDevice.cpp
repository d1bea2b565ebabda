// The pty that plays a port's device in the tests, and the tests' small helpers.
#include "PtyDevice.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

// Makes a port map of its own in a new directory and links COM<port> there to the pty's slave, so
// that the port name leads to this device. COMLINE_PORTS is shared by the whole process: a second
// device would take it over, and destroying either one unsets it.
PtyDevice::PtyDevice(unsigned port) : portNumber(port)
{
    // mkdtemp writes the real name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/comline-ports-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    directory = pattern;
    setenv("COMLINE_PORTS", directory.c_str(), 1);
    char slaveName[256];
    if (openpty(&masterFd, &slaveFd, slaveName, nullptr, nullptr) == -1)
        throw std::runtime_error("openpty failed");
    linkPath = directory + "/COM" + std::to_string(port);
    if (symlink(slaveName, linkPath.c_str()) == -1)
        throw std::runtime_error("symlink failed");
}

PtyDevice::~PtyDevice()
{
    closeMaster();
    close(slaveFd);
    // The link goes first, as rmdir removes only an empty directory.
    unlink(linkPath.c_str());
    rmdir(directory.c_str());
    unsetenv("COMLINE_PORTS");
}

std::string PtyDevice::portName() const { return R"(\\.\COM)" + std::to_string(portNumber); }

void PtyDevice::send(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The pty may take only part of the bytes: if 100 of 256 are taken, the next write starts
        // at 100 with 156 left.
        const ssize_t written = write(masterFd, bytes.data() + sent, bytes.size() - sent);
        if (written > 0)
            sent += static_cast<std::size_t>(written);
        else if (written == -1 && errno != EINTR && errno != EAGAIN)
            throw std::runtime_error("write to master failed");
    }
}

std::string PtyDevice::receive(std::size_t count, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string got;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{masterFd, POLLIN, 0};
        // Waits in slices of 10 ms so that the deadline is looked at again; when it passes, the
        // caller gets fewer bytes than asked.
        if (poll(&readable, 1, 10) <= 0)
            continue;
        char chunk[4096];
        // Asks for no more than is still missing, so later bytes stay in the pty for the next
        // call.
        const ssize_t n = read(masterFd, chunk, std::min(sizeof chunk, count - got.size()));
        if (n > 0)
            got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

int PtyDevice::waitingAtSlave() const
{
    // Stays 0 if the ioctl fails.
    int waiting = 0;
    ioctl(slaveFd, FIONREAD, &waiting);
    return waiting;
}

void PtyDevice::closeMaster()
{
    if (masterFd != -1)
        close(masterFd);
    // Marks the master as closed, so that the destructor does not close the same number again
    // after a test has hung up early.
    masterFd = -1;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so it is tried at least once even with a limit
    // of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

HANDLE openPort(const std::string& name)
{
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                       nullptr);
}
