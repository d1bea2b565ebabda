// The pseudo-terminal that stands in for the device's serial line.
#include "PseudoTerminal.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <stdlib.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

[[noreturn]] void ThrowSystemError(const char* call)
{
    throw std::system_error(errno, std::generic_category(), call);
}

void MakeRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        ThrowSystemError("tcgetattr");
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        ThrowSystemError("tcsetattr");
}

void SetFlags(int fd)
{
    if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        ThrowSystemError("fcntl");
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
        ThrowSystemError("fcntl");
}

} // namespace

PseudoTerminal::PseudoTerminal()
    : master_(posix_openpt(O_RDWR | O_NOCTTY))
{
    if (!master_.IsOpen())
        ThrowSystemError("posix_openpt");
    SetFlags(master_.Get());
    if (grantpt(master_.Get()) != 0)
        ThrowSystemError("grantpt");
    if (unlockpt(master_.Get()) != 0)
        ThrowSystemError("unlockpt");
    char name[PATH_MAX];
    if (const int error = ptsname_r(master_.Get(), name, sizeof name); error != 0)
        throw std::system_error(error, std::generic_category(), "ptsname_r");
    slavePath_ = name;
    slave_ = FileDescriptor(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave_.IsOpen())
        ThrowSystemError("open");
    MakeRaw(master_.Get());
    MakeRaw(slave_.Get());
}

} // namespace sim
