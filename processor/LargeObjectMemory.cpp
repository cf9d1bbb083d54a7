#include "LargeObjectMemory.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#include <unistd.h>
#define KORVALUNE_MAPPED_BLOCKS 1
#else
#define KORVALUNE_MAPPED_BLOCKS 0
#endif

namespace largeObjectMemory
{
namespace
{
    // The block that allocate handed out last on this thread while it is known to be untouched:
    // a new-expression allocates and then runs the constructor on the same thread.
    thread_local const void* zeroedBlock = nullptr;
    thread_local std::size_t zeroedBlockSize = 0;

#if KORVALUNE_MAPPED_BLOCKS
    std::size_t pageSize() noexcept
    {
        static const auto size = (std::size_t) sysconf (_SC_PAGESIZE);
        return size;
    }

    std::size_t roundUp (std::size_t size, std::size_t multiple) noexcept
    {
        return (size + multiple - 1) / multiple * multiple;
    }

    // Alignments up to the page size come with every mapping; a larger one takes a mapping that
    // much longer, of which only the aligned part is kept.
    std::size_t extraForAlignment (std::size_t alignment) noexcept
    {
        return alignment > pageSize() ? alignment : 0;
    }
#endif
} // namespace

#if KORVALUNE_MAPPED_BLOCKS
void* allocate (std::size_t size, std::size_t alignment)
{
    const auto bytes = roundUp (std::max (size, std::size_t { 1 }), pageSize());
    const auto extra = extraForAlignment (alignment);
    auto* mapping = ::mmap (nullptr, bytes + extra, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    if (mapping == MAP_FAILED)
        throw std::bad_alloc();

    auto* memory = static_cast<char*> (mapping);

    if (extra != 0)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (mapping);
        const auto head = (std::size_t) (roundUp (address, alignment) - address);
        memory += head;

        if (head != 0)
            ::munmap (mapping, head);

        if (extra - head != 0)
            ::munmap (memory + bytes, extra - head);
    }

#if defined(MADV_NOHUGEPAGE)
    // Advice only. A huge page would make 2 MiB resident for the first byte written in it, and the
    // processor writes only the few model slots that it loads.
    ::madvise (memory, bytes, MADV_NOHUGEPAGE);
#endif

    zeroedBlock = memory;
    zeroedBlockSize = size;
    return memory;
}

void release (void* memory, std::size_t size, std::size_t) noexcept
{
    if (memory == nullptr)
        return;

    forget (memory);
    ::munmap (memory, roundUp (std::max (size, std::size_t { 1 }), pageSize()));
}
#else
void* allocate (std::size_t size, std::size_t alignment)
{
    return ::operator new (size, std::align_val_t { std::max (alignment, alignof (std::max_align_t)) });
}

void release (void* memory, std::size_t, std::size_t alignment) noexcept
{
    ::operator delete (memory, std::align_val_t { std::max (alignment, alignof (std::max_align_t)) });
}
#endif

bool takeZeroedBlock (const void* memory, std::size_t size) noexcept
{
    const auto known = memory != nullptr && memory == zeroedBlock && size <= zeroedBlockSize;
    forget (memory);
    return known;
}

void forget (const void* memory) noexcept
{
    if (memory == zeroedBlock)
    {
        zeroedBlock = nullptr;
        zeroedBlockSize = 0;
    }
}
} // namespace largeObjectMemory
