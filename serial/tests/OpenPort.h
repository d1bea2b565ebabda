// Opens a port by name as the link does: exclusively, for overlapped reads and writes.
#pragma once

#include <string>

#include "SerialApi.h"

inline HANDLE OpenPort(const std::string& name)
{
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                       nullptr);
}
