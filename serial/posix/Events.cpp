// Events, CreateEventA and WaitForSingleObject.
#include "Events.h"

#include "ErrorCodes.h"

#include <chrono>

namespace serial {

Event::Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

void Event::Set()
{
    std::lock_guard lock(mutex_);
    signalled_ = true;
    // Every waiter wakes, but each rechecks the flag under the mutex, so with an auto-reset event
    // the first clears it and the others wait on.
    changed_.notify_all();
}

void Event::Reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

DWORD Event::Wait(DWORD milliseconds)
{
    std::unique_lock lock(mutex_);
    const auto isSignalled = [this] { return signalled_; };
    // As a plain count of milliseconds, INFINITE (0xFFFFFFFF) would time out after about 49 days.
    // A time of 0 just polls: the flag is tested before any sleep.
    if (milliseconds == INFINITE)
        changed_.wait(lock, isSignalled);
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), isSignalled))
        return WAIT_TIMEOUT;
    // Still under the lock, so one Set releases one wait; two Sets before a wait also count as
    // one.
    if (!manualReset_)
        signalled_ = false;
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
    // The shared pointer keeps the event alive if its handle is closed meanwhile, but closing does
    // not end the wait.
    return event->Wait(milliseconds);
}
