#pragma once

#include <cstddef>

// Memory for an object of many megabytes (the processor with its model banks). On Linux and other
// POSIX systems each block is a mapping of its own, new pages from the system: they hold only
// zero bytes, and a page becomes resident only when it is first written. Transparent huge pages
// are declined, so that writing one byte makes 4 KiB resident, not 2 MiB. Elsewhere it is plain
// aligned memory.
namespace largeObjectMemory
{
/** A block of at least size bytes, aligned to alignment. Throws std::bad_alloc when nothing can be
    had.
*/
void* allocate (std::size_t size, std::size_t alignment);

/** Gives back a block of allocate, with the size and alignment it was asked for. */
void release (void* memory, std::size_t size, std::size_t alignment) noexcept;

/** Whether memory is the last block that allocate handed out on this thread, of at least size
    bytes and known to hold only zero bytes. Meant for the constructor of the object made in it,
    which may then leave zero values unwritten; it answers true once per block: the block is
    forgotten here, and also when it is released or when forget names it.
*/
bool takeZeroedBlock (const void* memory, std::size_t size) noexcept;

/** Forgets memory as a zeroed block: an object is about to be made in it whatever it holds. */
void forget (const void* memory) noexcept;
} // namespace largeObjectMemory
