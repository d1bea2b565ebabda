// SetupComm, the line settings (GetCommState, SetCommState) and the time-outs of a port.
#include "ErrorCodes.h"
#include "LineSettings.h"
#include "Port.h"

namespace {

template <typename Action>
BOOL WithPort(HANDLE file, const void* record, Action action)
{
    const auto port = serial::FindHandle<serial::Port>(file);
    if (!port)
        return serial::Fail(ERROR_INVALID_HANDLE);
    if (!record)
        return serial::Fail(ERROR_INVALID_PARAMETER);
    const DWORD error = action(*port);
    return error == ERROR_SUCCESS ? TRUE : serial::Fail(error);
}

}

// Windows takes the sizes as a recommendation, and drivers keep at least their own buffers; so
// does this layer: the port's input queue keeps its fixed size (InputQueueCapacity).
BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue)
{
    return WithPort(file, &file, [inQueue, outQueue](serial::Port& port) {
        port.RecommendQueues({inQueue, outQueue});
        return ERROR_SUCCESS;
    });
}

BOOL GetCommState(HANDLE file, DCB* dcb)
{
    return WithPort(file, dcb, [dcb](serial::Port& port) { return serial::ReadLineSettings(port.Device(), *dcb); });
}

BOOL SetCommState(HANDLE file, DCB* dcb)
{
    return WithPort(file, dcb, [dcb](serial::Port& port) { return serial::WriteLineSettings(port.Device(), *dcb); });
}

BOOL SetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts)
{
    return WithPort(file, timeouts, [timeouts](serial::Port& port) {
        port.SetTimeouts(*timeouts);
        return ERROR_SUCCESS;
    });
}

BOOL GetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts)
{
    return WithPort(file, timeouts, [timeouts](serial::Port& port) {
        *timeouts = port.Timeouts();
        return ERROR_SUCCESS;
    });
}
