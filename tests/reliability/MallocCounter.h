#pragma once

#include <cstddef>

// Counts the C allocation calls (malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign)
// made by the current thread while the object is alive. JUCE's own buffers (HeapBlock,
// AudioBuffer) allocate this way, past operator new, so AllocationCounter alone does not see them.
// Linking MallocCounter.cpp puts the binary's definitions in front of the C library's; they count
// and forward each call (to a sanitizer's allocator when the binary carries one).
class MallocCounter
{
public:
    MallocCounter();
    ~MallocCounter();

    MallocCounter (const MallocCounter&) = delete;
    MallocCounter& operator= (const MallocCounter&) = delete;

    std::size_t allocations() const;

private:
    std::size_t startCount;
};
