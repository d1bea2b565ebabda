// Baud rates through termios2: any rate, where the classic interface knows only a fixed list (it
// lacks 14400, 28800, 128000 and 256000). Its own file, as <asm/termbits.h> clashes with <termios.h>.
#include "LineRate.h"

#include "ErrorCodes.h"
#include "SystemCalls.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>

namespace serial {

DWORD setLineRate(int fd, DWORD rate)
{
    termios2 settings{};
    if (os::ioctl(fd, TCGETS2, &settings) == -1)
        return windowsError(errno);
    // The input rate too: left in CIBAUD, it would stay at whatever it was before.
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    if (os::ioctl(fd, TCSETS2, &settings) == -1)
        return windowsError(errno);
    return ERROR_SUCCESS;
}

DWORD readLineRate(int fd, DWORD& rate)
{
    termios2 settings{};
    if (os::ioctl(fd, TCGETS2, &settings) == -1)
        return windowsError(errno);
    rate = settings.c_ospeed;
    return ERROR_SUCCESS;
}

}
