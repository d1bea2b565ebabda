// Pages where the platform offers no way to touch them ahead: room is reserved as asked, and nothing more.
#include "Pages.h"

void ReserveBytes(ByteString& bytes, std::size_t capacity)
{
    bytes.reserve(capacity);
}

void TouchBytes(ByteString&, std::size_t, std::size_t) {}

void ReleaseUnusedRoom(ByteString&) {}
