#pragma once

#include <cstddef>

//==============================================================================
/** Watches the sizes of the heap requests that any thread of the test binary makes while a probe
    is in scope (the binary links the heap and lock interposer). Not available under the address
    or thread sanitizer, which own the allocator.
*/
class AllocationProbe
{
public:
    AllocationProbe() noexcept;
    ~AllocationProbe() noexcept;

    size_t largestRequest() const noexcept;
    size_t totalRequested() const noexcept;

    static bool isAvailable() noexcept;

    AllocationProbe (const AllocationProbe&) = delete;
    AllocationProbe& operator= (const AllocationProbe&) = delete;
};
