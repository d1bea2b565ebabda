// Baud rates through termios2: any rate, where the classic interface knows only a fixed list (it
// lacks 14400, 28800, 128000 and 256000). Its own file, as <asm/termbits.h> clashes with <termios.h>.
#include "LineRate.h"

#include "ErrorCodes.h"
#include "SystemCalls.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <cstdint>

namespace serial {

namespace {

struct NamedRate {
    DWORD rate;
    tcflag_t name;
};

// Every rate the kernel knows by a Bnnn name (B0 aside: it hangs up the line, and no DCB asks for it).
constexpr NamedRate NamedRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

tcflag_t RateCode(DWORD rate)
{
    for (const NamedRate& named : NamedRates)
        if (named.rate == rate)
            return named.name;
    return BOTHER;
}

// A driver that cannot do a rate keeps another one (the one it had, or the nearest its clock
// allows), and reads that back. One that reports the rate its clock really gives for the one
// asked (a divisor's rounding, well within what a UART tolerates) has taken it.
bool TakesRate(DWORD asked, DWORD taken)
{
    const std::int64_t difference = std::int64_t{taken} - std::int64_t{asked};
    return (difference < 0 ? -difference : difference) * 100 <= std::int64_t{asked};
}

}

DWORD SetLineRate(int fd, DWORD rate)
{
    termios2 before{};
    if (os::Ioctl(fd, TCGETS2, &before) == -1)
        return WindowsError(errno);
    termios2 settings = before;
    // The input rate too: left in CIBAUD, it would stay at whatever it was before.
    const tcflag_t code = RateCode(rate);
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= code | (code << IBSHIFT);
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    if (os::Ioctl(fd, TCSETS2, &settings) == -1)
        return WindowsError(errno);
    termios2 taken{};
    if (os::Ioctl(fd, TCGETS2, &taken) == -1)
        return WindowsError(errno);
    if (TakesRate(rate, taken.c_ospeed))
        return ERROR_SUCCESS;
    // Windows refuses a rate its hardware cannot do, and changes nothing.
    os::Ioctl(fd, TCSETS2, &before);
    return ERROR_INVALID_PARAMETER;
}

DWORD ReadLineRate(int fd, DWORD& rate)
{
    termios2 settings{};
    if (os::Ioctl(fd, TCGETS2, &settings) == -1)
        return WindowsError(errno);
    rate = settings.c_ospeed;
    return ERROR_SUCCESS;
}

}
