// The table of open handles: ports and events, by the HANDLE values the callers hold.
#pragma once

#include "WindowsSerial.h"

#include <memory>

namespace serial {

class HandleObject {
public:
    virtual ~HandleObject() = default;
    // Called once, by CloseHandle, after the handle has left the table.
    virtual void Close() {}
};

HANDLE AddHandle(std::shared_ptr<HandleObject> object);

// The object behind a handle, kept alive for the caller even if the handle is closed meanwhile;
// null if the handle is not open (or, for FindHandle, is not of that kind).
std::shared_ptr<HandleObject> FindAnyHandle(HANDLE handle);

template <typename Kind>
std::shared_ptr<Kind> FindHandle(HANDLE handle)
{
    return std::dynamic_pointer_cast<Kind>(FindAnyHandle(handle));
}

}
