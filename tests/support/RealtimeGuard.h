#pragma once

//==============================================================================
/** Counts the heap calls and lock acquisitions that the calling thread makes inside a scope.

    A test binary that links the heap and lock interposer (korvalune_test_interposer) has the global
    operator new and delete, the malloc family and the pthread mutex and read-write lock entry
    points replaced with counting versions that forward to the C library. Only calls from the thread that opened the scope are counted,
    so the framework's other threads (timers, the message thread) do not disturb a count.
*/
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard() noexcept;

    int getHeapCalls() const noexcept;
    int getLockCalls() const noexcept;

    /** False when the replacements cannot be installed (address sanitizer builds bring their own). */
    static bool isAvailable() noexcept;

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;
};
