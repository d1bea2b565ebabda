// Events, CreateEventA and WaitForSingleObject.
#include "Events.h"

#include "ErrorCodes.h"

#include <chrono>

namespace serial {

Event::Event(bool manualReset, bool signalled) : manualReset(manualReset), signalled(signalled) {}

void Event::set()
{
    std::lock_guard lock(mutex);
    signalled = true;
    changed.notify_all();
}

void Event::reset()
{
    std::lock_guard lock(mutex);
    signalled = false;
}

DWORD Event::wait(DWORD milliseconds)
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

void setEvent(HANDLE event)
{
    if (const auto found = findHandle<Event>(event))
        found->set();
}

void resetEvent(HANDLE event)
{
    if (const auto found = findHandle<Event>(event))
        found->reset();
}

}

// A name would share the event with other processes; the link's event is unnamed, and a name
// given here is not looked at.
HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR)
{
    return serial::addHandle(std::make_shared<serial::Event>(manualReset != FALSE, initialState != FALSE));
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    const auto event = serial::findHandle<serial::Event>(handle);
    if (!event) {
        serial::fail(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return event->wait(milliseconds);
}
