// SetupComm, the line settings (GetCommState, SetCommState) and the time-outs of a port.
#include "ErrorCodes.h"
#include "LineSettings.h"
#include "Port.h"

namespace {

template <typename Action>
BOOL onPort(HANDLE file, const void* record, Action action)
{
    const auto port = serial::findHandle<serial::Port>(file);
    if (!port)
        return serial::fail(ERROR_INVALID_HANDLE);
    if (!record)
        return serial::fail(ERROR_INVALID_PARAMETER);
    const DWORD error = action(*port);
    return error == ERROR_SUCCESS ? TRUE : serial::fail(error);
}

}

// Windows takes the sizes as a recommendation, and so does this layer: the port's input queue is
// the tty's own buffer, which the kernel sizes, so nothing changes.
BOOL SetupComm(HANDLE file, DWORD, DWORD)
{
    return onPort(file, &file, [](serial::Port&) { return ERROR_SUCCESS; });
}

BOOL GetCommState(HANDLE file, DCB* dcb)
{
    return onPort(file, dcb, [dcb](serial::Port& port) { return serial::readLineSettings(port.device(), *dcb); });
}

BOOL SetCommState(HANDLE file, DCB* dcb)
{
    return onPort(file, dcb, [dcb](serial::Port& port) { return serial::writeLineSettings(port.device(), *dcb); });
}

BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts)
{
    return onPort(file, timeouts, [timeouts](serial::Port& port) {
        port.setTimeouts(*timeouts);
        return ERROR_SUCCESS;
    });
}

BOOL GetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts)
{
    return onPort(file, timeouts, [timeouts](serial::Port& port) {
        *timeouts = port.timeouts();
        return ERROR_SUCCESS;
    });
}
