// Events, CreateEventA and WaitForSingleObject.
#include "Events.h"

#include "ErrorCodes.h"

#include <chrono>

namespace serial {

Event::Event(bool manualReset, bool signalled) : manualReset(manualReset), signalled(signalled) {}

void Event::Set()
{
    std::lock_guard lock(mutex);
    signalled = true;
    changed.notify_all();
}

void Event::Reset()
{
    std::lock_guard lock(mutex);
    signalled = false;
}

DWORD Event::Wait(DWORD milliseconds)
{
    std::unique_lock lock(mutex);
    const auto isSignalled = [this] { return signalled; };
    if (milliseconds == INFINITE)
        changed.wait(lock, isSignalled);
    else if (!changed.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled))
        return WAIT_TIMEOUT;
    if (!manualReset)
        signalled = false;
    return WAIT_OBJECT_0;
}

void SetOverlappedEvent(HANDLE event)
{
    if (const auto found = FindHandle<Event>(event))
        found->Set();
}

void ResetOverlappedEvent(HANDLE event)
{
    if (const auto found = FindHandle<Event>(event))
        found->Reset();
}

}

// A name would share the event with other processes; the link's event is unnamed, and a name
// given here is not looked at.
HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR)
{
    return serial::AddHandle(std::make_shared<serial::Event>(manualReset != FALSE, initialState != FALSE));
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const auto event = serial::FindHandle<serial::Event>(handle);
    if (!event) {
        serial::Fail(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return event->Wait(milliseconds);
}
