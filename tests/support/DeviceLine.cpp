// Reads the line settings of a pty from the device's side through termios2, which reports any rate.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <stdexcept>

#include "PtyDevice.h"

namespace {

termios2 Settings(int fd)
{
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        throw std::runtime_error("TCGETS2 failed");
    return settings;
}

unsigned DataBits(tcflag_t cflag)
{
    // The size is a field of several bits, so it is masked and compared whole rather than tested
    // bit by bit. CS8 falls to the default.
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

}  // namespace

DeviceLine ReadDeviceLine(int fd)
{
    const termios2 settings = Settings(fd);
    // The rate is the output speed as a plain number. Software flow control counts as on if either
    // direction has it.
    return DeviceLine{settings.c_ospeed,
                      DataBits(settings.c_cflag),
                      (settings.c_cflag & PARENB) != 0,
                      (settings.c_cflag & CSTOPB) != 0,
                      (settings.c_cflag & CRTSCTS) != 0,
                      (settings.c_iflag & (IXON | IXOFF)) != 0};
}

void SetDeviceHardwareFlowControl(int fd, bool on)
{
    // Starting from the current settings changes the CRTSCTS bit alone and leaves rate, size and
    // parity as they were.
    termios2 settings = Settings(fd);
    if (on)
        settings.c_cflag |= CRTSCTS;
    else
        settings.c_cflag &= ~CRTSCTS;
    if (ioctl(fd, TCSETS2, &settings) != 0)
        throw std::runtime_error("TCSETS2 failed");
}
