// What a program asked of an open port that neither the line nor the time-outs show, read back for tests.
#pragma once

#include "SerialApi.h"

struct QueueSizes {
    DWORD in;
    DWORD out;
};

// The sizes SetupComm was last given for the port: zero before the first call, or for a handle
// that is no open port.
QueueSizes RecommendedQueueSizes(HANDLE port);
