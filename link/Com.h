// Unit Com: the serial link, TCom.
#pragma once

#include <cstddef>

#include "ByteQueue.h"
#include "Event.h"

class TCom : public TObject {
public:
    TCom();

    // Called with each delivered text; may be unset.
    TReceiveEvent OnReceive;
    // True: deliver the text before each carriage return; false: deliver
    // everything accumulated as one text.
    bool LineMode;

    // Bytes read from the port and not yet delivered, oldest first. Owned by
    // the link; others only look at it.
    ByteQueue Received;

    // Appends the bytes of one completed read; never delivers.
    void AppendReceived(const char* bytes, std::size_t count);
    // The delivery step: hands what has accumulated to OnReceive.
    void DeliverReceived();

private:
    void DeliverLines();
    void DeliverChunk();
};
