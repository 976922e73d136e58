#pragma once

#include <cstddef>

// Counts what the current thread does while the object is alive that can make it wait for another
// thread:
//     { LockCounter counter; run(); EXPECT_EQ(counter.locks(), 0u); EXPECT_EQ(counter.waits(), 0u); }
//
// Linking LockCounter.cpp puts the binary's own definitions of the POSIX locking and waiting
// functions in front of the C library's (a plug-in module the binary loads reaches them too, the
// binary exports them), counts each call made inside a counter's scope and forwards it unchanged.
//   locks: pthread_mutex_lock / trylock / timedlock / clocklock, the rwlock read and write locks
//          (plain, try and timed), pthread_spin_lock / trylock. A try counts whether it succeeds
//          or not: it still touches a lock another thread may hold.
//   waits: pthread_cond_wait / timedwait / clockwait, sem_wait / trywait / timedwait /
//          clockwait, pthread_join, nanosleep, clock_nanosleep, usleep, sleep and sched_yield
//          (the back-off of a spinning lock).
// Futex system calls made directly (std::atomic::wait) and the C library's own internal locks
// are not seen.
class LockCounter
{
public:
    LockCounter();
    ~LockCounter();

    LockCounter (const LockCounter&) = delete;
    LockCounter& operator= (const LockCounter&) = delete;

    std::size_t locks() const;
    std::size_t waits() const;

private:
    std::size_t startLocks;
    std::size_t startWaits;
};
