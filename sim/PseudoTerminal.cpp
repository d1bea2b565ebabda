// A pseudo-terminal pair that stands in for a serial line.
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
}

// The pair has one set of line settings: termios calls on the master act on the slave. Setting them through the
// slave makes both ends raw.
void PseudoTerminal::MakeRaw()
{
    termios settings{};
    if (tcgetattr(slave_.Get(), &settings) != 0)
        ThrowSystemError("tcgetattr");
    cfmakeraw(&settings);
    if (tcsetattr(slave_.Get(), TCSANOW, &settings) != 0)
        ThrowSystemError("tcsetattr");
}

} // namespace sim
