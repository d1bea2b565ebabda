// Room for texts of megabytes: reserved, touched ahead of its use and given back, as the platform allows.
#pragma once

#include <cstddef>
#include <string_view>

#include "ByteString.h"

// Where pages can be touched ahead of their use (Linux: madvise), a flood's
// room is made ready before the text that needs it arrives (ReadyRoom.h).
// Elsewhere nothing is reserved or touched ahead, and a text is built in room
// of its own size, so there is nothing to give back either.
#if defined(__linux__)
inline constexpr bool PagesCanBeMadeReady = true;
#else
inline constexpr bool PagesCanBeMadeReady = false;
#endif

// Reserves room for `capacity` bytes, asking the system to map it in as few
// faults as it can.
void ReserveBytes(ByteString& bytes, std::size_t capacity);
// Touches the room [from, to) of the string's capacity, so that writing
// there later costs no page faults. Only a hint.
void TouchBytes(ByteString& bytes, std::size_t from, std::size_t to);
// The pages of the room past the text go back to the system, the text keeping
// its place: moving it into room of its own size would copy megabytes.
void ReleaseUnusedRoom(ByteString& bytes);

// Appends the bytes, in room reserved as above.
inline void AppendBytes(ByteString& to, std::string_view bytes)
{
    ReserveBytes(to, to.size() + bytes.size());
    to.append(bytes);
}

// A copy of the bytes in room reserved as above.
inline ByteString CopyBytes(std::string_view bytes)
{
    ByteString copy;
    AppendBytes(copy, bytes);
    return copy;
}
