#include "support/RealtimeProbe.h"

// The replacements below are declared exactly as the C library's headers declare the functions
// (types and exception specifications alike), so that they are definitions of those same functions.
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <time.h>
#include <unistd.h>

namespace
{
// Constant-initialised and local to the executable, so touching them takes no lock and allocates
// nothing, whatever thread calls in, even during static initialisation.
thread_local int activeProbes = 0;
thread_local RealtimeTotals thisThread;

// While a replacement looks up the function it forwards to (once, on its first call), the look-up's
// own allocations and locks are the probe's doing, not the caller's: they are not counted.
thread_local int lookingUp = 0;

inline void note (std::size_t RealtimeTotals::*counter) noexcept
{
    if (activeProbes > 0 && lookingUp == 0)
        ++(thisThread.*counter);
}
} // namespace

RealtimeProbe::RealtimeProbe() : start (thisThread)
{
    ++activeProbes;
}

RealtimeProbe::~RealtimeProbe()
{
    --activeProbes;
}

RealtimeTotals RealtimeProbe::counted() const
{
    return { thisThread.allocations - start.allocations, thisThread.newCalls - start.newCalls,
             thisThread.frees - start.frees, thisThread.locks - start.locks, thisThread.waits - start.waits };
}

// ---------------------------------------------------------------------------- The C allocator
// Forwarded to the C library's allocator under its exported internal names, or to a sanitizer's
// interceptors when the binary carries a sanitizer runtime (weak: null otherwise). Neither is found
// through dlsym, which may itself allocate.
extern "C"
{
    void* __libc_malloc (std::size_t) noexcept;
    void* __libc_calloc (std::size_t, std::size_t) noexcept;
    void* __libc_realloc (void*, std::size_t) noexcept;
    void* __libc_memalign (std::size_t, std::size_t) noexcept;
    void __libc_free (void*) noexcept;

    // noexcept, as C functions are: the replacements can then end in a plain jump to them, so that
    // a sanitizer sees the replacement's caller as the allocation's (LeakSanitizer knows the dynamic
    // loader's own allocations by that caller).
    void* __interceptor_malloc (std::size_t) noexcept __attribute__ ((weak));
    void* __interceptor_calloc (std::size_t, std::size_t) noexcept __attribute__ ((weak));
    void* __interceptor_realloc (void*, std::size_t) noexcept __attribute__ ((weak));
    void* __interceptor_memalign (std::size_t, std::size_t) noexcept __attribute__ ((weak));
    void* __interceptor_aligned_alloc (std::size_t, std::size_t) noexcept __attribute__ ((weak));
    int __interceptor_posix_memalign (void**, std::size_t, std::size_t) noexcept __attribute__ ((weak));
    void __interceptor_free (void*) noexcept __attribute__ ((weak));

    void* malloc (std::size_t size) noexcept
    {
        note (&RealtimeTotals::allocations);
        return __interceptor_malloc != nullptr ? __interceptor_malloc (size) : __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        note (&RealtimeTotals::allocations);
        return __interceptor_calloc != nullptr ? __interceptor_calloc (count, size) : __libc_calloc (count, size);
    }

    void* realloc (void* block, std::size_t size) noexcept
    {
        note (&RealtimeTotals::allocations);
        return __interceptor_realloc != nullptr ? __interceptor_realloc (block, size) : __libc_realloc (block, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        note (&RealtimeTotals::allocations);
        return __interceptor_memalign != nullptr ? __interceptor_memalign (alignment, size) : __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        note (&RealtimeTotals::allocations);
        return __interceptor_aligned_alloc != nullptr ? __interceptor_aligned_alloc (alignment, size)
                                                      : __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        note (&RealtimeTotals::allocations);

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

    void free (void* block) noexcept
    {
        if (block != nullptr)
            note (&RealtimeTotals::frees);

        if (__interceptor_free != nullptr)
            __interceptor_free (block);
        else
            __libc_free (block);
    }
}

// ---------------------------------------------------------------------------- Operator new
// Every global allocation function allocates through the C ones above, so an operator new counts
// as an allocation and as a new call. The thread sanitizer's runtime defines these functions
// itself, as strong symbols, to track the heap: a build with it keeps those (the build defines
// FERROLUME_RUNTIME_OWNS_OPERATOR_NEW; this file is not instrumented, so it cannot tell by itself).
#if ! defined(FERROLUME_RUNTIME_OWNS_OPERATOR_NEW)

namespace
{
void* allocateOrNull (std::size_t size, std::size_t alignment) noexcept
{
    if (size == 0)
        size = 1;

    if (alignment <= alignof (std::max_align_t))
        return std::malloc (size);

    // aligned_alloc requires the size to be a multiple of the alignment.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc (alignment, rounded);
}

void* allocate (std::size_t size, std::size_t alignment)
{
    note (&RealtimeTotals::newCalls);

    for (;;)
    {
        if (void* block = allocateOrNull (size, alignment))
            return block;

        if (const auto handler = std::get_new_handler())
            handler();
        else
            throw std::bad_alloc();
    }
}

void* allocateNoThrow (std::size_t size, std::size_t alignment) noexcept
{
    try
    {
        return allocate (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

constexpr std::size_t plain = alignof (std::max_align_t);

constexpr std::size_t toSize (std::align_val_t alignment) noexcept
{
    return static_cast<std::size_t> (alignment);
}
} // namespace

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

void operator delete (void* block) noexcept { std::free (block); }
void operator delete[] (void* block) noexcept { std::free (block); }
void operator delete (void* block, std::size_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::size_t) noexcept { std::free (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete (void* block, std::align_val_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { std::free (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept { std::free (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { std::free (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free (block); }
#endif

// ---------------------------------------------------------------------------- Locks and waits
namespace
{
// The function a call is forwarded to: a sanitizer's interceptor when the binary carries one (it
// does its bookkeeping and calls the C library in turn), otherwise the next definition after this
// binary's, which is the C library's. Some symbols exist in several versions; the one that a
// program linked today uses is asked for by name.
void* resolve (const char* name, const char* version, void* interceptor) noexcept
{
    if (interceptor != nullptr)
        return interceptor;

    if (version != nullptr)
        if (void* versioned = dlvsym (RTLD_NEXT, name, version))
            return versioned;

    return dlsym (RTLD_NEXT, name);
}
} // namespace

// One replacement per function: note the call, then forward it with its arguments unchanged. The
// target is looked up on first use and kept in a plain pointer (a function-local static with a
// dynamic initialiser would take a guard, which may itself lock). `except` is the exception
// specification the C library declares the function with: the cancellation points have none.
#define FERROLUME_FORWARD(counter, version, returnType, name, parameters, arguments, except) \
 extern "C" returnType __interceptor_##name parameters __attribute__ ((weak));               \
 extern "C" returnType name parameters except                                                \
 {                                                                                           \
  note (&RealtimeTotals::counter);                                                           \
  using Function = returnType (*) parameters;                                                \
  static Function target = nullptr;                                                          \
  auto function = __atomic_load_n (&target, __ATOMIC_ACQUIRE);                               \
  if (function == nullptr)                                                                   \
  {                                                                                          \
   ++lookingUp;                                                                              \
   function = reinterpret_cast<Function> (                                                   \
       resolve (#name, version, reinterpret_cast<void*> (&__interceptor_##name)));           \
   --lookingUp;                                                                              \
   __atomic_store_n (&target, function, __ATOMIC_RELEASE);                                   \
  }                                                                                          \
  return function arguments;                                                                 \
 }

using Mutex = pthread_mutex_t*;
using RwLock = pthread_rwlock_t*;
using Time = const timespec*;

FERROLUME_FORWARD (locks, nullptr, int, pthread_mutex_lock, (Mutex m), (m), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_mutex_trylock, (Mutex m), (m), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_mutex_timedlock, (Mutex m, Time t), (m, t), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_mutex_clocklock, (Mutex m, clockid_t c, Time t), (m, c, t), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_rwlock_rdlock, (RwLock l), (l), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_rwlock_wrlock, (RwLock l), (l), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_rwlock_tryrdlock, (RwLock l), (l), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_rwlock_trywrlock, (RwLock l), (l), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_rwlock_timedrdlock, (RwLock l, Time t), (l, t), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_rwlock_timedwrlock, (RwLock l, Time t), (l, t), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_rwlock_clockrdlock, (RwLock l, clockid_t c, Time t), (l, c, t), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_rwlock_clockwrlock, (RwLock l, clockid_t c, Time t), (l, c, t), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_spin_lock, (pthread_spinlock_t * l), (l), noexcept)
FERROLUME_FORWARD (locks, nullptr, int, pthread_spin_trylock, (pthread_spinlock_t * l), (l), noexcept)

// The condition variable functions that programs link against are the GLIBC_2.3.2 versions; an
// unversioned look-up would find the old compatibility ones.
FERROLUME_FORWARD (waits, "GLIBC_2.3.2", int, pthread_cond_wait, (pthread_cond_t * cv, Mutex m), (cv, m), )
FERROLUME_FORWARD (waits, "GLIBC_2.3.2", int, pthread_cond_timedwait, (pthread_cond_t * cv, Mutex m, Time t), (cv, m, t), )
FERROLUME_FORWARD (waits, nullptr, int, pthread_cond_clockwait, (pthread_cond_t * cv, Mutex m, clockid_t c, Time t), (cv, m, c, t), )
FERROLUME_FORWARD (waits, "GLIBC_2.34", int, sem_wait, (sem_t * s), (s), )
FERROLUME_FORWARD (waits, "GLIBC_2.34", int, sem_trywait, (sem_t * s), (s), noexcept)
FERROLUME_FORWARD (waits, "GLIBC_2.34", int, sem_timedwait, (sem_t * s, Time t), (s, t), )
FERROLUME_FORWARD (waits, nullptr, int, sem_clockwait, (sem_t * s, clockid_t c, Time t), (s, c, t), )
FERROLUME_FORWARD (waits, "GLIBC_2.34", int, pthread_join, (pthread_t thread, void** result), (thread, result), )
FERROLUME_FORWARD (waits, nullptr, int, nanosleep, (Time request, timespec* remaining), (request, remaining), )
FERROLUME_FORWARD (waits, nullptr, int, clock_nanosleep, (clockid_t c, int flags, Time request, timespec* remaining), (c, flags, request, remaining), )
FERROLUME_FORWARD (waits, nullptr, int, usleep, (useconds_t microseconds), (microseconds), )
FERROLUME_FORWARD (waits, nullptr, unsigned, sleep, (unsigned seconds), (seconds), )
FERROLUME_FORWARD (waits, nullptr, int, sched_yield, (), (), noexcept)

#undef FERROLUME_FORWARD
