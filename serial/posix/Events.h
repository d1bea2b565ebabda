// Events: what CreateEventA makes and what overlapped operations signal when they complete.
#pragma once

#include "Handles.h"

#include <condition_variable>
#include <mutex>

namespace serial {

class Event : public HandleObject {
public:
    Event(bool manualReset, bool signalled);

    void Set();
    void Reset();
    // WAIT_OBJECT_0 once signalled (an auto-reset event is reset by it), WAIT_TIMEOUT after the
    // time given; INFINITE waits without limit.
    DWORD Wait(DWORD milliseconds);

private:
    const bool manualReset_;
    bool signalled_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Signal or reset the event behind an OVERLAPPED's hEvent; no event (null) or a closed one is
// left alone, as Windows does.
void SetOverlappedEvent(HANDLE event);
void ResetOverlappedEvent(HANDLE event);

}
