// The one table from errno values to Windows error codes, and GetLastError/SetLastError.
#include "ErrorCodes.h"

#include <cerrno>
#include <utility>

namespace serial {

namespace {

// A port in use shows on Windows as access denied, whatever holds it; EWOULDBLOCK reaches this
// table only from the lock that another handle on the same device holds.
constexpr std::pair<int, DWORD> ErrnoToWindows[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENXIO, ERROR_FILE_NOT_FOUND},
    {ENODEV, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EBUSY, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EWOULDBLOCK, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOTTY, ERROR_INVALID_FUNCTION},
    {EIO, ERROR_GEN_FAILURE},
    {ECANCELED, ERROR_OPERATION_ABORTED},
    {ETIMEDOUT, ERROR_SEM_TIMEOUT},
};

thread_local DWORD lastError = ERROR_SUCCESS;

}

DWORD WindowsError(int errnoValue)
{
    for (const auto& [code, error] : ErrnoToWindows)
        if (code == errnoValue)
            return error;
    return ERROR_GEN_FAILURE;
}

BOOL Fail(DWORD error)
{
    lastError = error;
    return FALSE;
}

}

DWORD GetLastError() { return serial::lastError; }

void SetLastError(DWORD error) { serial::lastError = error; }
