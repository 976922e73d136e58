#include "support/LockCounter.h"

// This file deliberately includes no threading header: the definitions below take the pointer and
// integer types of the POSIX functions they replace (same calling convention), which keeps them
// clear of the exception specifications the C library's headers attach to its declarations.
#include <dlfcn.h>

namespace
{
// Constant-initialised and local to the executable, so touching them takes no lock and allocates
// nothing, whatever thread calls in.
thread_local int activeCounters = 0;
thread_local std::size_t lockCount = 0;
thread_local std::size_t waitCount = 0;

inline void noteLock() noexcept
{
    if (activeCounters > 0)
        ++lockCount;
}

inline void noteWait() noexcept
{
    if (activeCounters > 0)
        ++waitCount;
}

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

LockCounter::LockCounter() : startLocks (lockCount), startWaits (waitCount)
{
    ++activeCounters;
}

LockCounter::~LockCounter()
{
    --activeCounters;
}

std::size_t LockCounter::locks() const
{
    return lockCount - startLocks;
}

std::size_t LockCounter::waits() const
{
    return waitCount - startWaits;
}

// One replacement per function: note the call, then forward it with its arguments unchanged. The
// target is looked up on first use and kept in a plain pointer (a function-local static with a
// dynamic initialiser would take a guard, which may itself lock).
#define FERROLUME_FORWARD(kind, version, returnType, name, parameters, arguments)  \
 extern "C" returnType __interceptor_##name parameters __attribute__ ((weak));     \
 extern "C" returnType name parameters                                             \
 {                                                                                 \
  note##kind();                                                                    \
  using Function = returnType (*) parameters;                                      \
  static Function target = nullptr;                                                \
  auto function = __atomic_load_n (&target, __ATOMIC_ACQUIRE);                     \
  if (function == nullptr)                                                         \
  {                                                                                \
   function = reinterpret_cast<Function> (                                         \
       resolve (#name, version, reinterpret_cast<void*> (&__interceptor_##name))); \
   __atomic_store_n (&target, function, __ATOMIC_RELEASE);                         \
  }                                                                                \
  return function arguments;                                                       \
 }

using Object = void*;     // pthread_mutex_t*, pthread_rwlock_t*, pthread_cond_t*, sem_t*, ...
using Time = const void*; // const struct timespec*
using Clock = int;        // clockid_t

FERROLUME_FORWARD (Lock, nullptr, int, pthread_mutex_lock, (Object m), (m))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_mutex_trylock, (Object m), (m))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_mutex_timedlock, (Object m, Time t), (m, t))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_mutex_clocklock, (Object m, Clock c, Time t), (m, c, t))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_rwlock_rdlock, (Object l), (l))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_rwlock_wrlock, (Object l), (l))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_rwlock_tryrdlock, (Object l), (l))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_rwlock_trywrlock, (Object l), (l))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_rwlock_timedrdlock, (Object l, Time t), (l, t))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_rwlock_timedwrlock, (Object l, Time t), (l, t))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_rwlock_clockrdlock, (Object l, Clock c, Time t), (l, c, t))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_rwlock_clockwrlock, (Object l, Clock c, Time t), (l, c, t))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_spin_lock, (Object l), (l))
FERROLUME_FORWARD (Lock, nullptr, int, pthread_spin_trylock, (Object l), (l))

// The condition variable functions that programs link against are the GLIBC_2.3.2 versions; an
// unversioned look-up would find the old compatibility ones.
FERROLUME_FORWARD (Wait, "GLIBC_2.3.2", int, pthread_cond_wait, (Object cv, Object m), (cv, m))
FERROLUME_FORWARD (Wait, "GLIBC_2.3.2", int, pthread_cond_timedwait, (Object cv, Object m, Time t), (cv, m, t))
FERROLUME_FORWARD (Wait, nullptr, int, pthread_cond_clockwait, (Object cv, Object m, Clock c, Time t), (cv, m, c, t))
FERROLUME_FORWARD (Wait, "GLIBC_2.34", int, sem_wait, (Object s), (s))
FERROLUME_FORWARD (Wait, "GLIBC_2.34", int, sem_trywait, (Object s), (s))
FERROLUME_FORWARD (Wait, "GLIBC_2.34", int, sem_timedwait, (Object s, Time t), (s, t))
FERROLUME_FORWARD (Wait, nullptr, int, sem_clockwait, (Object s, Clock c, Time t), (s, c, t))
FERROLUME_FORWARD (Wait, "GLIBC_2.34", int, pthread_join, (unsigned long thread, void** result), (thread, result))
FERROLUME_FORWARD (Wait, nullptr, int, nanosleep, (Time request, void* remaining), (request, remaining))
FERROLUME_FORWARD (Wait, nullptr, int, clock_nanosleep, (Clock c, int flags, Time request, void* remaining), (c, flags, request, remaining))
FERROLUME_FORWARD (Wait, nullptr, int, usleep, (unsigned microseconds), (microseconds))
FERROLUME_FORWARD (Wait, nullptr, unsigned, sleep, (unsigned seconds), (seconds))
FERROLUME_FORWARD (Wait, nullptr, int, sched_yield, (), ())

#undef FERROLUME_FORWARD
