// The one replacement of the heap and lock entry points for the test binaries that link it: it
// feeds RealtimeGuard (calls made by one thread) and AllocationProbe (sizes requested by any thread).

#include "AllocationProbe.h"
#include "RealtimeGuard.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// The sanitizers bring their own allocator and lock interceptors.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORVALUNE_INTERPOSER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang reports sanitizers through __has_feature rather than the GCC macros above; in any
// sanitizer build nothing below is replaced, both isAvailable functions return false and every
// counter stays at zero.
#define KORVALUNE_INTERPOSER 0
#endif
#endif

#ifndef KORVALUNE_INTERPOSER
// No sanitizer switched it off, so the replacements are compiled in.
#define KORVALUNE_INTERPOSER 1
#endif

namespace
{
// Plain thread-locals (initial-exec in an executable): touching them never allocates.
thread_local bool armed = false;
// Counted only while this thread has a RealtimeGuard armed; another thread's calls touch its own
// copies, never these.
thread_local int heapCalls = 0;
thread_local int lockCalls = 0;

// Process-wide, unlike armed, so an AllocationProbe sees requests made on every thread, including
// framework threads.
std::atomic<bool> probing { false };
std::atomic<size_t> largest { 0 };
std::atomic<size_t> total { 0 };

inline void noteHeapCall() noexcept
{
    if (armed)
        ++heapCalls;
}

// Every request counts as a heap call for an armed thread, whether or not a probe is running; only
// the size bookkeeping depends on probing.
inline void noteRequest (size_t size) noexcept
{
    noteHeapCall();

    if (! probing.load (std::memory_order_relaxed))
        return;

    total += size;

    // compare_exchange_weak reloads seen when it fails, so the loop ends once the store succeeds
    // or another thread has already stored something at least as large. Example: largest is 64 and
    // two threads request 100 and 200; whichever order they run in, it ends at 200.
    for (auto seen = largest.load(); size > seen && ! largest.compare_exchange_weak (seen, size);)
    {
    }
}

inline void noteLockCall() noexcept
{
    if (armed)
        ++lockCalls;
}
} // namespace

// The counters are reset before arming, so the first counted call is one made after the guard
// exists. A second guard on the same thread resets the same counters, and the first destructor to
// run disarms both.
RealtimeGuard::RealtimeGuard() noexcept
{
    heapCalls = 0;
    lockCalls = 0;
    armed = true;
}

RealtimeGuard::~RealtimeGuard() noexcept
{
    armed = false;
}

// These read the calling thread's counters, so they give the guard's counts only when called on
// the thread that made it.
int RealtimeGuard::getHeapCalls() const noexcept { return heapCalls; }
int RealtimeGuard::getLockCalls() const noexcept { return lockCalls; }
bool RealtimeGuard::isAvailable() noexcept { return KORVALUNE_INTERPOSER != 0; }

//==============================================================================
AllocationProbe::AllocationProbe() noexcept
{
    // Sizes are cleared before probing is switched on, so no request made before the probe existed
    // is counted.
    largest = 0;
    total = 0;
    probing = true;
}

AllocationProbe::~AllocationProbe() noexcept
{
    probing = false;
}

size_t AllocationProbe::largestRequest() const noexcept { return largest; }
size_t AllocationProbe::totalRequested() const noexcept { return total; }
bool AllocationProbe::isAvailable() noexcept { return KORVALUNE_INTERPOSER != 0; }

#if KORVALUNE_INTERPOSER

//==============================================================================
// The C library's own allocator entry points (glibc).
extern "C"
{
    // Forwarding to these glibc names rather than to malloc and the rest avoids calling back into
    // the replacements below.
    void* __libc_malloc (size_t);
    void __libc_free (void*);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void* __libc_valloc (size_t);
    void* __libc_pvalloc (size_t);
}

extern "C"
{
    void* malloc (size_t size)
    {
        noteRequest (size);
        return __libc_malloc (size);
    }

    // Freeing null is a no-op for the C library and is not counted as a heap call.
    void free (void* pointer)
    {
        if (pointer != nullptr)
            noteHeapCall();

        __libc_free (pointer);
    }

    void* calloc (size_t count, size_t size)
    {
        // Recorded as one request of count times size bytes.
        noteRequest (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        // Counted as a request of the new size, whether realloc grows, shrinks or frees.
        noteRequest (size);
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteRequest (size);
        return __libc_memalign (alignment, size);
    }

    // aligned_alloc shares the memalign entry point of the C library.
    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteRequest (size);
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteRequest (size);
        *result = __libc_memalign (alignment, size);
        // Zero on success, or when size is zero even if no pointer came back; otherwise ENOMEM, as
        // the POSIX interface reports it.
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }

    void* valloc (size_t size)
    {
        noteRequest (size);
        return __libc_valloc (size);
    }

    void* pvalloc (size_t size)
    {
        noteRequest (size);
        return __libc_pvalloc (size);
    }
}

//==============================================================================
namespace
{
void* allocateOrThrow (size_t size)
{
    noteRequest (size);

    // A zero-byte new is turned into a one-byte allocation so that it yields a distinct, non-null
    // pointer; failure becomes std::bad_alloc.
    if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (size_t size, std::align_val_t alignment)
{
    noteRequest (size);

    if (auto* pointer = __libc_memalign (static_cast<size_t> (alignment), size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void release (void* pointer) noexcept
{
    if (pointer != nullptr)
        noteHeapCall();

    __libc_free (pointer);
}
} // namespace

void* operator new (size_t size) { return allocateOrThrow (size); }
void* operator new[] (size_t size) { return allocateOrThrow (size); }
void* operator new (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }

// The nothrow form records the same request but returns null on failure instead of throwing.
void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteRequest (size);
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t&) noexcept
{
    noteRequest (size);
    return __libc_malloc (size == 0 ? 1 : size);
}

// Every delete form ends in release: the size and alignment arguments are dropped, as glibc's free
// takes pointers from both malloc and memalign.
void operator delete (void* pointer) noexcept { release (pointer); }
void operator delete[] (void* pointer) noexcept { release (pointer); }
void operator delete (void* pointer, size_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, size_t) noexcept { release (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete[] (void* pointer, size_t, std::align_val_t) noexcept { release (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { release (pointer); }

//==============================================================================
// Lock entry points: counted, then forwarded to the C library's definitions. The real ones are
// looked up on first use without a function-local static, whose guard could itself take a lock.
namespace
{
using MutexFunction = int (*) (pthread_mutex_t*);
using ReadWriteFunction = int (*) (pthread_rwlock_t*);

// Each slot stays null until the first call of its entry point fills it.
MutexFunction realMutexLock = nullptr;
MutexFunction realMutexTryLock = nullptr;
ReadWriteFunction realReadLock = nullptr;
ReadWriteFunction realWriteLock = nullptr;

template <typename Function>
Function resolve (Function& slot, const char* name) noexcept
{
    // RTLD_NEXT finds the next definition after this object in the lookup order, which is the C
    // library's, not the counting one here.
    if (slot == nullptr)
        slot = reinterpret_cast<Function> (::dlsym (RTLD_NEXT, name));

    return slot;
}
} // namespace

extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLockCall();
        return resolve (realMutexLock, "pthread_mutex_lock") (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        // Counted as an acquisition attempt whether or not the lock was free.
        noteLockCall();
        return resolve (realMutexTryLock, "pthread_mutex_trylock") (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        noteLockCall();
        return resolve (realReadLock, "pthread_rwlock_rdlock") (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        noteLockCall();
        return resolve (realWriteLock, "pthread_rwlock_wrlock") (lock);
    }
}

#endif
