// What a program asked of an open port, read back from the layer's port.
#include "PortRequests.h"

#include "Port.h"

QueueSizes RecommendedQueueSizes(HANDLE port)
{
    const auto open = serial::FindHandle<serial::Port>(port);
    if (!open)
        return {};
    const serial::Port::QueueSizes sizes = open->RecommendedQueues();
    return {sizes.in, sizes.out};
}
