#pragma once

#include <cstddef>
#include <ostream>

/** What a thread did that a real-time thread must not: heap allocations and frees, lock
    acquisitions and waits. */
struct RealtimeTotals
{
    std::size_t allocations = 0; // every C allocation call; operator new goes through one too
    std::size_t newCalls = 0;    // the operator new calls among them
    std::size_t frees = 0;       // free and operator delete of a block (not of a null pointer)
    std::size_t locks = 0;
    std::size_t waits = 0;

    void add (const RealtimeTotals& other)
    {
        allocations += other.allocations;
        newCalls += other.newCalls;
        frees += other.frees;
        locks += other.locks;
        waits += other.waits;
    }

    bool isClean() const { return allocations == 0 && newCalls == 0 && frees == 0 && locks == 0 && waits == 0; }
};

inline std::ostream& operator<< (std::ostream& out, const RealtimeTotals& t)
{
    return out << t.allocations << " allocations (" << t.newCalls << " by new), " << t.frees << " frees, " << t.locks
               << " locks, " << t.waits << " waits";
}

/** Counts what the thread that opened it does while it is alive:
        RealtimeTotals seen;
        { const RealtimeProbe probe; run(); seen.add (probe.counted()); }
        EXPECT_TRUE (seen.isClean()) << seen;

    Linking RealtimeProbe.cpp puts the binary's own definitions of these functions in front of the
    C library's (a plug-in module the binary loads reaches them too when the binary exports its
    symbols); each counts a call made inside a probe's scope and forwards it unchanged, to a
    sanitizer's interceptor when the binary carries one.
      allocations: malloc, calloc, realloc, memalign, aligned_alloc, posix_memalign. JUCE's own
             buffers (HeapBlock, AudioBuffer) allocate this way, past operator new.
      newCalls: every global operator new (the replacement allocates through malloc).
      frees: free, which every global operator delete calls.
      locks: pthread_mutex_lock / trylock / timedlock / clocklock, the rwlock read and write locks
             (plain, try and timed), pthread_spin_lock / trylock. A try counts whether it succeeds
             or not: it still touches a lock another thread may hold.
      waits: pthread_cond_wait / timedwait / clockwait, sem_wait / trywait / timedwait /
             clockwait, pthread_join, nanosleep, clock_nanosleep, usleep, sleep and sched_yield
             (the back-off of a spinning lock).
    Not seen: futex system calls made directly (std::atomic::wait), the C library's own internal
    locks, and a spin lock that is only an atomic flag. Under the thread sanitizer its runtime owns
    operator new and delete and allocates for them itself: there the probe sees only the C
    allocation functions, and newCalls stays 0. */
class RealtimeProbe
{
public:
    RealtimeProbe();
    ~RealtimeProbe();

    RealtimeProbe (const RealtimeProbe&) = delete;
    RealtimeProbe& operator= (const RealtimeProbe&) = delete;

    /** What this thread did since the probe opened. */
    RealtimeTotals counted() const;

private:
    RealtimeTotals start;
};
