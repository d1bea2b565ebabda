// Line settings through termios: the raw line, and the DCB's data format and flow control.
#include "LineSettings.h"

#include "ErrorCodes.h"
#include "LineRate.h"
#include "SystemCalls.h"

#include <cerrno>
#include <cstdint>
#include <sys/ioctl.h>

namespace serial {

namespace {

constexpr tcflag_t CharacterSizes[] = {CS5, CS6, CS7, CS8};

// DC1 and DC3, the characters Windows drivers start with.
constexpr char StandardXonChar = 0x11;
constexpr char StandardXoffChar = 0x13;

void SetFlag(tcflag_t& flags, tcflag_t flag, bool on)
{
    flags = on ? flags | flag : flags & ~flag;
}

BYTE ByteSize(const termios& settings)
{
    for (BYTE bits = 5; bits <= 8; ++bits)
        if ((settings.c_cflag & CSIZE) == CharacterSizes[bits - 5])
            return bits;
    return 8;
}

BYTE Parity(const termios& settings)
{
    if (!(settings.c_cflag & PARENB))
        return NOPARITY;
    const bool odd = settings.c_cflag & PARODD;
    if (settings.c_cflag & CMSPAR)
        return odd ? MARKPARITY : SPACEPARITY;
    return odd ? ODDPARITY : EVENPARITY;
}

void ApplyFormat(termios& settings, const DCB& dcb)
{
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CharacterSizes[dcb.ByteSize - 5];
    SetFlag(settings.c_cflag, PARENB, dcb.Parity != NOPARITY);
    SetFlag(settings.c_cflag, PARODD, dcb.Parity == ODDPARITY || dcb.Parity == MARKPARITY);
    SetFlag(settings.c_cflag, CMSPAR, dcb.Parity == MARKPARITY || dcb.Parity == SPACEPARITY);
    // With five data bits, CSTOPB gives the one and a half stop bits Windows asks for.
    SetFlag(settings.c_cflag, CSTOPB, dcb.StopBits != ONESTOPBIT);
    SetFlag(settings.c_iflag, INPCK, dcb.fParity);
}

// CRTSCTS is both halves of the RTS/CTS handshake; Windows sets them apart, and either asks for it.
void ApplyFlowControl(termios& settings, const DCB& dcb)
{
    SetFlag(settings.c_cflag, CRTSCTS, dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE);
    SetFlag(settings.c_iflag, IXON, dcb.fOutX);
    SetFlag(settings.c_iflag, IXOFF, dcb.fInX);
    settings.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    settings.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
}

}

// TCFLSH takes its queue selector as the argument itself, not through a pointer.
DWORD PurgeLine(int fd, int queues)
{
    const auto selector = static_cast<std::uintptr_t>(queues);
    return os::Ioctl(fd, TCFLSH, reinterpret_cast<void*>(selector)) == -1 ? WindowsError(errno) : ERROR_SUCCESS;
}

DWORD MakeLineRaw(int fd, bool& wasCooked)
{
    termios settings{};
    if (os::Tcgetattr(fd, &settings) == -1)
        return WindowsError(errno);
    constexpr tcflag_t CookingInput = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON |
                                      IXOFF | IXANY | IMAXBEL | INPCK;
    constexpr tcflag_t Echoing = ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | ICANON | ISIG | IEXTEN;
    wasCooked = (settings.c_iflag & CookingInput) != 0 || (settings.c_lflag & Echoing) != 0;
    settings.c_iflag &= ~CookingInput;
    settings.c_oflag &= ~(OPOST | ONLCR | OCRNL | ONOCR | ONLRET);
    settings.c_lflag &= ~Echoing;
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (os::Tcsetattr(fd, TCSANOW, &settings) == -1)
        return WindowsError(errno);
    return ERROR_SUCCESS;
}

// Windows' rules, including its refusal of XonChar equal to XoffChar, flow control on or off.
bool IsValidDcb(const DCB& dcb)
{
    return dcb.BaudRate != 0 && dcb.ByteSize >= 5 && dcb.ByteSize <= 8 && dcb.Parity <= SPACEPARITY &&
           dcb.StopBits <= TWOSTOPBITS && !(dcb.StopBits == ONE5STOPBITS && dcb.ByteSize != 5) &&
           !(dcb.StopBits == TWOSTOPBITS && dcb.ByteSize == 5) && dcb.XonChar != dcb.XoffChar;
}

void ApplyDcb(termios& settings, const DCB& dcb)
{
    ApplyFormat(settings, dcb);
    ApplyFlowControl(settings, dcb);
}

DCB DescribeLine(const termios& settings, DWORD rate)
{
    const bool hardwareFlow = settings.c_cflag & CRTSCTS;
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = rate;
    dcb.fBinary = 1;
    dcb.fParity = (settings.c_iflag & INPCK) != 0;
    dcb.fOutxCtsFlow = hardwareFlow;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = hardwareFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fOutX = (settings.c_iflag & IXON) != 0;
    dcb.fInX = (settings.c_iflag & IXOFF) != 0;
    dcb.ByteSize = ByteSize(settings);
    dcb.Parity = Parity(settings);
    dcb.StopBits = !(settings.c_cflag & CSTOPB) ? ONESTOPBIT : dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    // A Windows driver refuses equal Xon and Xoff characters, so it always holds two it can use. A
    // tty may be left with both the same (both 0 by a program that zeroed its termios): those are
    // reported as the standard pair, so that SetCommState takes back what GetCommState gave.
    const bool usable = settings.c_cc[VSTART] != settings.c_cc[VSTOP];
    dcb.XonChar = usable ? static_cast<char>(settings.c_cc[VSTART]) : StandardXonChar;
    dcb.XoffChar = usable ? static_cast<char>(settings.c_cc[VSTOP]) : StandardXoffChar;
    return dcb;
}

DWORD ReadLineSettings(int fd, DCB& dcb)
{
    termios settings{};
    if (os::Tcgetattr(fd, &settings) == -1)
        return WindowsError(errno);
    DWORD rate = 0;
    if (const DWORD error = ReadLineRate(fd, rate); error != ERROR_SUCCESS)
        return error;
    dcb = DescribeLine(settings, rate);
    return ERROR_SUCCESS;
}

// The rate first: one the driver does not take leaves the whole line as it was.
DWORD WriteLineSettings(int fd, const DCB& dcb)
{
    if (!IsValidDcb(dcb))
        return ERROR_INVALID_PARAMETER;
    if (const DWORD error = SetLineRate(fd, dcb.BaudRate); error != ERROR_SUCCESS)
        return error;
    termios settings{};
    if (os::Tcgetattr(fd, &settings) == -1)
        return WindowsError(errno);
    ApplyDcb(settings, dcb);
    if (os::Tcsetattr(fd, TCSANOW, &settings) == -1)
        return WindowsError(errno);
    return ERROR_SUCCESS;
}

}
