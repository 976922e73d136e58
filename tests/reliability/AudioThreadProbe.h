#pragma once

#include "MallocCounter.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <cstddef>
#include <ostream>

/** Everything the current thread does while the probe is alive that a real-time thread must not:
    heap allocations, lock acquisitions and waits. Every heap allocation goes through the C
    allocation functions (operator new does too), so allocations() counts them all; newCalls()
    counts the operator new calls among them. */
class AudioThreadProbe
{
public:
    std::size_t allocations() const { return cAllocations.allocations(); }
    std::size_t newCalls() const { return newOperators.allocations(); }
    std::size_t locks() const { return lockCalls.locks(); }
    std::size_t waits() const { return lockCalls.waits(); }

private:
    AllocationCounter newOperators;
    MallocCounter cAllocations;
    LockCounter lockCalls;
};

/** Totals over many probes. */
struct AudioThreadTotals
{
    std::size_t allocations = 0, newCalls = 0, locks = 0, waits = 0;

    void add (const AudioThreadProbe& probe)
    {
        allocations += probe.allocations();
        newCalls += probe.newCalls();
        locks += probe.locks();
        waits += probe.waits();
    }

    bool isClean() const { return allocations == 0 && newCalls == 0 && locks == 0 && waits == 0; }
};

inline std::ostream& operator<< (std::ostream& out, const AudioThreadTotals& t)
{
    return out << t.allocations << " allocations (" << t.newCalls << " by new), " << t.locks << " locks, " << t.waits << " waits";
}
