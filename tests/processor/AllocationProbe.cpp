/*
 * Counts heap request sizes by replacing malloc, calloc and realloc with versions that record each
 * size, then forward to the C library's own allocator. Constructing a probe zeroes the shared
 * counters and switches recording on; destroying it switches recording off. Under a sanitizer the
 * replacements are left out, so the counters stay at zero.
 */
#include "AllocationProbe.h"

#include <atomic>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVALUNE_PROBE_AVAILABLE 0
#else
#define KORVALUNE_PROBE_AVAILABLE 1
#endif

namespace
{
std::atomic<bool> probing { false };
std::atomic<size_t> largest { 0 };
std::atomic<size_t> total { 0 };

void note (size_t size) noexcept
{
    if (! probing.load (std::memory_order_relaxed))
        return;

    total += size;

    // Raises the maximum without a lock: on a failed exchange `seen` is reloaded, and the loop
    // ends once `size` no longer exceeds the stored maximum.
    for (auto seen = largest.load(); size > seen && ! largest.compare_exchange_weak (seen, size);)
    {
    }
}
} // namespace

#if KORVALUNE_PROBE_AVAILABLE
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);

    void* malloc (size_t size)
    {
        note (size);
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        note (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* block, size_t size)
    {
        note (size);
        return __libc_realloc (block, size);
    }
}
#endif

AllocationProbe::AllocationProbe()
{
    largest = 0;
    total = 0;
    // Enabled only after the reset, so nothing is counted against stale totals.
    probing = true;
}

AllocationProbe::~AllocationProbe()
{
    probing = false;
}

bool AllocationProbe::isAvailable() noexcept
{
    return KORVALUNE_PROBE_AVAILABLE != 0;
}

size_t AllocationProbe::largestRequest() const noexcept
{
    return largest;
}

size_t AllocationProbe::totalRequested() const noexcept
{
    return total;
}
