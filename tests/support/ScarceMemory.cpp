// The test program's operator new and delete, which ScarceMemory makes refuse large allocations.
#include "ScarceMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// SIZE_MAX stands for no limit; the constructor puts the threshold here and the destructor
// restores SIZE_MAX.
std::atomic<std::size_t> refusedFrom{SIZE_MAX};
std::atomic<std::size_t> refused{0};
std::atomic<std::size_t> allocated{0};

void Release(void* memory)
{
    // The size has to be read before the block is freed, and by the same measure operator new
    // added, so that the total returns to where it was.
    if (memory)
        allocated -= malloc_usable_size(memory);
    std::free(memory);
}

}

ScarceMemory::ScarceMemory(std::size_t from)
{
    refused = 0;
    refusedFrom = from;
}

ScarceMemory::~ScarceMemory()
{
    refusedFrom = SIZE_MAX;
}

std::size_t ScarceMemory::Refused() const
{
    return refused;
}

std::size_t AllocatedBytes()
{
    return allocated;
}

void* operator new(std::size_t size)
{
    if (size >= refusedFrom.load(std::memory_order_relaxed)) {
        ++refused;
        throw std::bad_alloc();
    }
    // A request for zero bytes still has to yield a non-null pointer, so it asks malloc for one
    // byte.
    if (void* memory = std::malloc(size > 0 ? size : 1)) {
        allocated += malloc_usable_size(memory);
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    Release(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    Release(memory);
}
