/*
 * Counts the heap allocations of each thread by replacing the global operator new and delete. The
 * throwing forms of new go through allocate, the nothrow forms reach it through allocateNoThrow,
 * and it adds to a thread-local count while a counter is alive on that thread. A counter stores
 * the count at its construction and reports the difference, so counters can nest. Every delete
 * ends in release, which must get the alignment the block was allocated with.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// The thread sanitizer's runtime defines the global allocation functions itself, as strong symbols,
// to track the heap: a build with it keeps those, and its counters see no operator new (the other
// builds do the counting; that one looks for races).
#if defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define FERROLUME_RUNTIME_OWNS_OPERATOR_NEW 1
 #endif
#endif
#if defined(__SANITIZE_THREAD__)
 #define FERROLUME_RUNTIME_OWNS_OPERATOR_NEW 1
#endif

namespace
{
// Constant-initialised, so they are usable by allocations made during static initialisation.
thread_local int activeCounters = 0;
// Never reset, since each live counter subtracts its own start: one built at 5 reports 2 once the
// count is 7.
thread_local std::size_t allocationCount = 0;
} // namespace

AllocationCounter::AllocationCounter() : startCount (allocationCount)
{
    // A depth and not a flag, so that the end of an inner counter leaves an outer one counting. It
    // is thread-local, so a counter must be destroyed on the thread that built it.
    ++activeCounters;
}

AllocationCounter::~AllocationCounter()
{
    --activeCounters;
}

std::size_t AllocationCounter::allocations() const
{
    return allocationCount - startCount;
}

#if ! defined(FERROLUME_RUNTIME_OWNS_OPERATOR_NEW)

namespace
{
void noteAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocationCount;
}

void* allocateOrNull (std::size_t size, std::size_t alignment) noexcept
{
    // malloc (0) may return null, which allocate would take for a failure, while operator new must
    // return a non-null pointer even for size 0.
    if (size == 0)
        size = 1;

    if (alignment <= alignof (std::max_align_t))
        return std::malloc (size);

 #if defined(_WIN32)
    return _aligned_malloc (size, alignment);
 #else
    // aligned_alloc requires the size to be a multiple of the alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    // For size 100 and alignment 64, rounded is 163 / 64 * 64 = 128.
    return std::aligned_alloc (alignment, rounded);
 #endif
}

void* allocate (std::size_t size, std::size_t alignment)
{
    // Outside the loop, so a request counts once however many times it is retried, and counts even
    // if it fails.
    noteAllocation();

    for (;;)
    {
        if (void* block = allocateOrNull (size, alignment))
            return block;

        // Fetched anew on each turn, as a handler may install another or remove itself. One that
        // returns leads to another attempt; it can end the loop by throwing.
        if (const auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateNoThrow (std::size_t size, std::size_t alignment) noexcept
{
    // Catches bad_alloc and whatever a new handler throws; leaving this noexcept function, either
    // would terminate the program.
    try
    {
        return allocate (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void release (void* block, std::size_t alignment) noexcept
{
 #if defined(_WIN32)
    // The same threshold as in allocateOrNull: memory from _aligned_malloc must go to
    // _aligned_free, and memory from malloc to free.
    if (alignment > alignof (std::max_align_t))
    {
        _aligned_free (block);
        return;
    }
 #else
    (void) alignment;
 #endif
    std::free (block);
}

constexpr std::size_t plain = alignof (std::max_align_t);

constexpr std::size_t toSize (std::align_val_t alignment) noexcept
{
    return static_cast<std::size_t> (alignment);
}
} // namespace

// Replacements of the global allocation functions.

void* operator new (std::size_t size) { return allocate (size, plain); }
void* operator new[] (std::size_t size) { return allocate (size, plain); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size, plain); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateNoThrow (size, plain); }

void* operator new (std::size_t size, std::align_val_t alignment) { return allocate (size, toSize (alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocate (size, toSize (alignment)); }

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateNoThrow (size, toSize (alignment));
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateNoThrow (size, toSize (alignment));
}

void operator delete (void* block) noexcept { release (block, plain); }
void operator delete[] (void* block) noexcept { release (block, plain); }
// The size can be ignored because free needs only the pointer.
void operator delete (void* block, std::size_t) noexcept { release (block, plain); }
void operator delete[] (void* block, std::size_t) noexcept { release (block, plain); }
void operator delete (void* block, const std::nothrow_t&) noexcept { release (block, plain); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { release (block, plain); }

void operator delete (void* block, std::align_val_t alignment) noexcept { release (block, toSize (alignment)); }
void operator delete[] (void* block, std::align_val_t alignment) noexcept { release (block, toSize (alignment)); }
void operator delete (void* block, std::size_t, std::align_val_t alignment) noexcept { release (block, toSize (alignment)); }
void operator delete[] (void* block, std::size_t, std::align_val_t alignment) noexcept { release (block, toSize (alignment)); }

// Called when a constructor throws after the matching nothrow new.
void operator delete (void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    release (block, toSize (alignment));
}

void operator delete[] (void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    release (block, toSize (alignment));
}
#endif
