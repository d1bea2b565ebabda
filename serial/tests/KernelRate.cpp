// A tty's rate as the kernel holds it, read with termios2 (apart: <asm/termbits.h> clashes with <termios.h>).
#include "PtyDevice.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

DWORD kernelRate(int fd)
{
    termios2 settings{};
    ioctl(fd, TCGETS2, &settings);
    return settings.c_ospeed;
}
