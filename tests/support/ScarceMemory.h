// Memory running short, for tests: large allocations fail as when the address space runs out; and the memory held.
#pragma once

#include <cstddef>

// While one of these lives, every allocation through operator new of at
// least `from` bytes fails with std::bad_alloc; smaller ones go on as usual.
// A test program gets this by linking comline_scarce_memory, which replaces
// its global operator new and delete.
class ScarceMemory {
public:
    explicit ScarceMemory(std::size_t from);
    ~ScarceMemory();
    ScarceMemory(const ScarceMemory&) = delete;
    ScarceMemory& operator=(const ScarceMemory&) = delete;

    // How many allocations have failed since this began.
    std::size_t Refused() const;
};

// The bytes that operator new has handed out and delete has not had back, as
// the allocator sizes each block: what the program holds, whatever holds it.
std::size_t AllocatedBytes();
