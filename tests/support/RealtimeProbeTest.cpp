// The probe that the real-time tests rely on: were it to stop counting, every test that finds no
// allocation, free, lock or wait on the audio path would pass whatever the code did.

#include "support/RealtimeProbe.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <semaphore.h>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace
{
// One row of the table: an action to run inside a probe and the exact totals it must produce. The
// rows are filled by position, so the order of these fields is part of the table's meaning.
struct ProbeCase
{
    const char* name;
    std::function<void()> action;
    // newCalls is counted within allocations, not beside it: a plain new expects 1 and 1, while
    // malloc expects 1 and 0.
    std::size_t allocations, newCalls, frees, locks, waits;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name when a case fails,
// in place of a dump of the struct's bytes.
void PrintTo (const ProbeCase& c, std::ostream* os) { *os << c.name; }

class RealtimeProbeSees : public testing::TestWithParam<ProbeCase>
{};

/** Hands a pointer to the world outside, so that the compiler cannot drop the allocation. */
template <typename T>
T* escape (T* pointer)
{
    // Writing to and reading from a volatile pointer are observable effects, so the allocation
    // behind it has to stay. Each T gets its own sink, and it has no synchronisation: call this
    // from one thread at a time.
    static T* volatile sink;
    sink = pointer;
    return sink;
}

// The counts are exact, so everything an action sets up or tears down belongs in them. Calloc
// followed by realloc makes 2 allocations but 1 free, since a block that realloc releases itself
// is not a call to free. The std::function objects are built with the table, before a probe opens,
// and add nothing.
const ProbeCase probeCases[] = {
    { "nothing", [] {}, 0, 0, 0, 0, 0 },
    { "operator new", [] { delete escape (new int (1)); }, 1, 1, 1, 0, 0 },
    { "aligned operator new", [] { struct alignas (64) Line { char bytes[64]; }; delete escape (new Line); }, 1, 1, 1, 0, 0 },
    { "std::vector", [] { std::vector<double> v (100); escape (v.data()); }, 1, 1, 1, 0, 0 },
    { "malloc", [] { std::free (escape (std::malloc (16))); }, 1, 0, 1, 0, 0 },
    { "calloc and realloc", [] { std::free (escape (std::realloc (escape (std::calloc (4, 4)), 64))); }, 2, 0, 1, 0, 0 },
    { "aligned_alloc", [] { std::free (escape (std::aligned_alloc (64, 128))); }, 1, 0, 1, 0, 0 },
    { "free of nothing", [] { std::free (escape<void> (nullptr)); }, 0, 0, 0, 0, 0 },
    { "JUCE heap block", [] { juce::HeapBlock<float> block (32); escape (block.get()); }, 1, 0, 1, 0, 0 },
    { "JUCE audio buffer", [] { juce::AudioBuffer<float> buffer (2, 64); }, 1, 0, 1, 0, 0 },
    { "std::mutex", [] { std::mutex m; m.lock(); m.unlock(); }, 0, 0, 0, 1, 0 },
    { "std::mutex try_lock", [] { std::mutex m; if (m.try_lock()) m.unlock(); }, 0, 0, 0, 1, 0 },
    { "std::shared_mutex shared", [] { std::shared_mutex m; m.lock_shared(); m.unlock_shared(); }, 0, 0, 0, 1, 0 },
    { "JUCE critical section", [] { juce::CriticalSection cs; const juce::ScopedLock lock (cs); }, 0, 0, 0, 1, 0 },
    // A spin lock is an atomic flag, not a call the probe can see, and uncontended it does not
    // yield either: the one blind spot, shown rather than hidden.
    { "JUCE spin lock", [] { juce::SpinLock lock; const juce::SpinLock::ScopedLockType held (lock); }, 0, 0, 0, 0, 0 },
    { "condition variable wait", [] {
         std::mutex m;
         std::condition_variable cv;
         // This is the one lock expected. The wait takes the mutex again before it returns, but
         // inside the C library, where the probe does not count it.
         std::unique_lock<std::mutex> held (m);
         cv.wait_for (held, std::chrono::microseconds (1));
     },
      0, 0, 0, 1, 1 },
    { "semaphore", [] {
         sem_t s;
         // The semaphore starts at 1, so sem_wait returns at once: a wait is counted for being
         // called, whether or not it blocks.
         sem_init (&s, 0, 1);
         sem_wait (&s);
         sem_destroy (&s);
     },
      0, 0, 0, 0, 1 },
    { "sleep", [] { std::this_thread::sleep_for (std::chrono::microseconds (1)); }, 0, 0, 0, 0, 1 },
    { "yield", [] { std::this_thread::yield(); }, 0, 0, 0, 0, 1 },
};

TEST_P (RealtimeProbeSees, WhatTheCurrentThreadDoesInItsScope)
{
    const auto& c = GetParam();
    RealtimeTotals seen;
    {
        const RealtimeProbe probe;
        c.action();
        // Read the totals while the probe is open and before the expectations run, as GoogleTest's
        // own work may allocate.
        seen = probe.counted();
    }
    EXPECT_EQ (seen.allocations, c.allocations);
    EXPECT_EQ (seen.newCalls, c.newCalls);
    EXPECT_EQ (seen.frees, c.frees);
    EXPECT_EQ (seen.locks, c.locks);
    EXPECT_EQ (seen.waits, c.waits);
    // newCalls can be left out of the sum because every operator new is an allocation as well. The
    // counts are unsigned, so the sum is 0 only when each of them is.
    EXPECT_EQ (seen.isClean(), c.allocations + c.frees + c.locks + c.waits == 0);
}

INSTANTIATE_TEST_SUITE_P (RealtimeProbe, RealtimeProbeSees, testing::ValuesIn (probeCases),
                          [] (const auto& info) {
                              // GoogleTest accepts only letters, digits and underscores here, and
                              // the names must be unique. "std::mutex try_lock" becomes
                              // "stdmutex_trylock"; two rows that differ only in dropped
                              // characters would clash.
                              auto name = juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });
} // namespace

TEST (RealtimeProbe, CountsOnlyItsOwnThread)
{
    // The thread is created before the probe opens, since starting it allocates on this thread.
    // The flag then holds back its work until the probe is counting.
    std::atomic<bool> go { false };
    std::thread other ([&go] {
        while (! go.load())
            continue;
        std::mutex m;
        m.lock();
        m.unlock();
        delete new int (2);
    });

    RealtimeTotals seen;
    {
        const RealtimeProbe probe;
        go = true;
        other.join(); // the join is this thread's own wait
        seen = probe.counted();
    }
    EXPECT_EQ (seen.allocations, 0u);
    EXPECT_EQ (seen.newCalls, 0u);
    EXPECT_EQ (seen.frees, 0u);
    EXPECT_EQ (seen.locks, 0u);
    EXPECT_EQ (seen.waits, 1u);
}

TEST (RealtimeProbe, KeepsCountingWhenANestedProbeCloses)
{
    RealtimeTotals seen;
    {
        const RealtimeProbe probe;
        {
            // Opens and closes with nothing in between: closing it must leave the outer probe's
            // counting switched on for the allocation that follows.
            const RealtimeProbe inner;
        }
        delete escape (new int (4));
        seen = probe.counted();
    }
    EXPECT_EQ (seen.allocations, 1u);
    EXPECT_EQ (seen.frees, 1u);
}
