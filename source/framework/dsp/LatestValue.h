#pragma once

#include <array>
#include <atomic>

/** Hands the latest of a stream of values from one writer thread to one reader thread without a
    lock and without waiting on either side (a triple buffer): the writer fills a slot of its own and
    swaps it in; the reader swaps the newest filled slot out when there is one. A read never sees a
    value half written, and a reader that falls behind simply gets the newest value. */
template <typename Value>
class LatestValue
{
public:
    /** Writer side: makes @p value the latest. */
    void write (const Value& value) noexcept
    {
        slots[static_cast<size_t> (writing)] = value;
        writing = shared.exchange (writing | fresh, std::memory_order_acq_rel) & slotMask;
    }

    /** Reader side: copies the latest value into @p value and returns true when one was written
        since the last read; otherwise leaves @p value alone and returns false. */
    bool read (Value& value) noexcept
    {
        if ((shared.load (std::memory_order_acquire) & fresh) == 0)
            return false;

        reading = shared.exchange (reading, std::memory_order_acq_rel) & slotMask;
        value = slots[static_cast<size_t> (reading)];
        return true;
    }

private:
    static constexpr int slotMask = 3, fresh = 4;

    std::array<Value, 3> slots {};
    std::atomic<int> shared { 1 }; // the slot between the two sides, and whether it is fresh
    int writing = 0;               // the writer's own slot
    int reading = 2;               // the reader's own slot
};
