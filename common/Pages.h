// Room for texts of megabytes, reserved in as few page faults as the platform allows.
#pragma once

#include <cstddef>
#include <string_view>

#include "ByteString.h"

// Reserves room for `capacity` bytes, asking the system to map it in as few
// faults as it can.
void ReserveBytes(ByteString& bytes, std::size_t capacity);

// A copy of the bytes in room reserved as above.
inline ByteString CopyBytes(std::string_view bytes)
{
    ByteString copy;
    ReserveBytes(copy, bytes.size());
    copy.append(bytes);
    return copy;
}
