#pragma once

#include <cstddef>

// Watches the heap requests of this test binary (malloc, calloc, realloc, and so operator new)
// while a probe is in scope. Not available under the sanitizers, which own the allocator.
struct AllocationProbe
{
    AllocationProbe();
    ~AllocationProbe();

    static bool isAvailable() noexcept;

    size_t largestRequest() const noexcept;
    size_t totalRequested() const noexcept;
};
