#include "MallocCounter.h"

// No C library header here: the definitions below would otherwise meet the library's own
// declarations of these functions, with their exception specifications.

namespace
{
thread_local int activeCounters = 0;
thread_local std::size_t allocationCount = 0;

inline void noteAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocationCount;
}
} // namespace

MallocCounter::MallocCounter() : startCount (allocationCount)
{
    ++activeCounters;
}

MallocCounter::~MallocCounter()
{
    --activeCounters;
}

std::size_t MallocCounter::allocations() const
{
    return allocationCount - startCount;
}

// The C library's allocator under its exported internal names, and a sanitizer's interceptors when
// the binary carries a sanitizer runtime (weak: null otherwise). Neither is found through dlsym,
// which may itself allocate.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* __interceptor_malloc (std::size_t) __attribute__ ((weak));
    void* __interceptor_calloc (std::size_t, std::size_t) __attribute__ ((weak));
    void* __interceptor_realloc (void*, std::size_t) __attribute__ ((weak));
    void* __interceptor_memalign (std::size_t, std::size_t) __attribute__ ((weak));
    void* __interceptor_aligned_alloc (std::size_t, std::size_t) __attribute__ ((weak));
    int __interceptor_posix_memalign (void**, std::size_t, std::size_t) __attribute__ ((weak));

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __interceptor_malloc != nullptr ? __interceptor_malloc (size) : __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __interceptor_calloc != nullptr ? __interceptor_calloc (count, size) : __libc_calloc (count, size);
    }

    void* realloc (void* block, std::size_t size)
    {
        noteAllocation();
        return __interceptor_realloc != nullptr ? __interceptor_realloc (block, size) : __libc_realloc (block, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __interceptor_memalign != nullptr ? __interceptor_memalign (alignment, size) : __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __interceptor_aligned_alloc != nullptr ? __interceptor_aligned_alloc (alignment, size)
                                                      : __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();

        if (__interceptor_posix_memalign != nullptr)
            return __interceptor_posix_memalign (result, alignment, size);

        // The checks posix_memalign makes before it allocates: EINVAL (22), ENOMEM (12).
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0 || alignment == 0)
            return 22;

        void* block = __libc_memalign (alignment, size);
        if (block == nullptr)
            return 12;

        *result = block;
        return 0;
    }
}
