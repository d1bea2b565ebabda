// Pages where the platform offers no hints: room is reserved as asked, and nothing more.
#include "Pages.h"

void ReserveBytes(ByteString& bytes, std::size_t capacity)
{
    bytes.reserve(capacity);
}
