// An owned POSIX file descriptor, closed when its owner goes.
#pragma once

#include <unistd.h>
#include <utility>

namespace sim {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(fd, other.fd);
        return *this;
    }
    ~FileDescriptor()
    {
        if (fd >= 0)
            close(fd);
    }

    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace sim
