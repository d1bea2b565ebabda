// Opening a port: CreateFileA, from the port's name to a raw, exclusively held tty.
#include "ErrorCodes.h"
#include "LineSettings.h"
#include "Port.h"
#include "PortNames.h"
#include "SystemCalls.h"

#include <cerrno>
#include <exception>
#include <new>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

namespace serial {

namespace {

// Only a character device is opened: a name that leads to a regular file, a directory or a
// pipe is no port, and opening it could have effects of its own.
DWORD CheckIsDevice(const std::string& devicePath)
{
    struct stat status {};
    if (os::Stat(devicePath.c_str(), &status) == -1)
        return WindowsError(errno);
    return S_ISCHR(status.st_mode) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// A COM port on Windows is never shared. flock keeps out every other handle, root's included, of
// a program that asks for it, and comes first, so that a port another program holds keeps its
// settings.
DWORD LockDevice(int fd)
{
    return os::Flock(fd, LOCK_EX | LOCK_NB) == -1 ? WindowsError(errno) : ERROR_SUCCESS;
}

// TIOCEXCL makes the kernel refuse every later open of the tty (EBUSY), except root's.
//
// A device node opened for the first time (after boot or a replug) starts from the driver's
// defaults: until the line is raw, what arrives is echoed back to the device and may be altered
// (CR to LF, erase characters, XON and XOFF taken out). So the line is made raw at once, and a
// line that was not raw is then purged both ways: the echoes the driver has not sent yet, and
// what came in under the defaults while the port was opening, as a Windows driver takes in
// nothing before its port is open. What the kernel took in while open() ran is echoed before
// this runs, and any echo a driver has already handed on is past recall: the purge makes sure that
// nothing read is altered, not that nothing was echoed. A line left raw (by this layer's last
// handle on a tty that lived on) holds bytes as the device sent them, which the new handle reads.
DWORD SetUpDevice(int fd)
{
    if (os::Ioctl(fd, TIOCEXCL, nullptr) == -1)
        return WindowsError(errno);
    bool wasCooked = false;
    if (const DWORD error = MakeLineRaw(fd, wasCooked); error != ERROR_SUCCESS)
        return error;
    return wasCooked ? PurgeLine(fd, TCIOFLUSH) : ERROR_SUCCESS;
}

// A tty that outlives this descriptor (a pseudo-terminal whose other side stays open) would go on
// refusing opens if its exclusive hold were left set.
void GiveUpDevice(int fd)
{
    os::Ioctl(fd, TIOCNXCL, nullptr);
    os::Close(fd);
}

}

std::variant<std::shared_ptr<Port>, DWORD> Port::Open(const std::string& devicePath)
{
    if (const DWORD error = CheckIsDevice(devicePath); error != ERROR_SUCCESS)
        return error;
    const int device = os::Open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (device == -1)
        return WindowsError(errno);
    if (const DWORD error = LockDevice(device); error != ERROR_SUCCESS) {
        os::Close(device);
        return error;
    }
    DWORD error = SetUpDevice(device);
    const int wake = error == ERROR_SUCCESS ? os::Eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) : -1;
    if (error == ERROR_SUCCESS && wake == -1)
        error = WindowsError(errno);
    if (error != ERROR_SUCCESS) {
        GiveUpDevice(device);
        return error;
    }
    try {
        return std::make_shared<Port>(device, wake);
    } catch (const std::exception&) {
        // No thread for the port, or no memory: closing the descriptors releases the lock too.
        os::Close(wake);
        GiveUpDevice(device);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}

// A port is always opened for overlapped reading and writing and never shared, which is how the
// link asks for it: the access, sharing and flag arguments change nothing.
HANDLE CreateFileA(LPCSTR fileName, DWORD, DWORD, void*, DWORD creationDisposition, DWORD, HANDLE)
{
    if (creationDisposition != OPEN_EXISTING) {
        serial::Fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string devicePath = fileName ? serial::DevicePathForName(fileName) : "";
    if (devicePath.empty()) {
        serial::Fail(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto opened = serial::Port::Open(devicePath);
    if (const DWORD* error = std::get_if<DWORD>(&opened)) {
        serial::Fail(*error);
        return INVALID_HANDLE_VALUE;
    }
    try {
        return serial::AddHandle(std::move(std::get<std::shared_ptr<serial::Port>>(opened)));
    } catch (const std::bad_alloc&) {
        // The port, never in the table, closes itself as it goes.
        serial::Fail(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}
