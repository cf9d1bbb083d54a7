#pragma once

#include <cstddef>

// Memory for an object of many megabytes (the processor with its model banks). On Linux it is
// aligned to the 2 MiB huge-page size and advised for transparent huge pages, so that a new instance
// faults in a few large pages instead of thousands of small ones; elsewhere it is plain aligned
// memory. Throws std::bad_alloc when nothing can be had.
namespace largeObjectMemory
{
void* allocate (std::size_t size, std::size_t alignment);
void release (void* memory, std::size_t alignment) noexcept; // the alignment it was made with
} // namespace largeObjectMemory
