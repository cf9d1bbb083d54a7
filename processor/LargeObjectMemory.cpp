#include "LargeObjectMemory.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace largeObjectMemory
{
namespace
{
    constexpr std::size_t hugePageSize = std::size_t { 2 } << 20;

    std::size_t roundUp (std::size_t size, std::size_t multiple) noexcept
    {
        return (size + multiple - 1) / multiple * multiple;
    }
} // namespace

#if defined(__linux__)
void* allocate (std::size_t size, std::size_t alignment)
{
    // Below a huge page the advice cannot help: plain aligned memory.
    const auto pageAligned = size >= hugePageSize;
    const auto align = pageAligned ? std::max (alignment, hugePageSize) : std::max (alignment, alignof (std::max_align_t));
    const auto bytes = roundUp (std::max (size, std::size_t { 1 }), align); // aligned_alloc wants a multiple

    auto* memory = std::aligned_alloc (align, bytes);

    if (memory == nullptr)
        throw std::bad_alloc();

    if (pageAligned)
        madvise (memory, bytes, MADV_HUGEPAGE); // advice only: without huge pages nothing changes

    return memory;
}

void release (void* memory, std::size_t) noexcept
{
    std::free (memory);
}
#else
void* allocate (std::size_t size, std::size_t alignment)
{
    return ::operator new (size, std::align_val_t { std::max (alignment, alignof (std::max_align_t)) });
}

void release (void* memory, std::size_t alignment) noexcept
{
    ::operator delete (memory, std::align_val_t { std::max (alignment, alignof (std::max_align_t)) });
}
#endif
} // namespace largeObjectMemory
