#pragma once

#include <cstddef>

// Counts operator new calls made by the current thread while the object is alive:
//     { AllocationCounter counter; run(); EXPECT_EQ(counter.allocations(), 0u); }
// Linking AllocationCounter.cpp replaces every global operator new and delete of the binary.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t allocations() const;

private:
    std::size_t startCount;
};
