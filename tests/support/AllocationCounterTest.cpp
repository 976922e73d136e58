// The allocation counter that the real-time tests rely on: were it to stop counting, every test that
// finds no allocation on the audio path would pass whatever the code did.

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

TEST (AllocationCounter, SeesTheCallingThreadsHeapAllocations)
{
    static int* volatile sink = nullptr;
    AllocationCounter counter;

    sink = new int (3);
    delete sink;
    std::vector<double> vector (100);
    sink = reinterpret_cast<int*> (vector.data());

    EXPECT_EQ (counter.allocations(), 2u);
}
