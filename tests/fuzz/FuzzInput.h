#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property every input must keep; a violation is a crash the fuzzer reports and keeps.
#define FUZZ_CHECK(condition)                                                          \
 do                                                                                    \
 {                                                                                     \
  if (! (condition))                                                                   \
  {                                                                                    \
   std::fprintf (stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
   std::abort();                                                                       \
  }                                                                                    \
 } while (false)

/** Reads decisions from the fuzzer's bytes, front to back; once they run out, every answer is the
    smallest one. */
class FuzzInput
{
public:
    FuzzInput (const std::uint8_t* bytes, std::size_t size) : data (bytes), remaining (size) {}

    std::size_t remainingBytes() const noexcept { return remaining; }

    std::uint32_t bits (int numBytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < numBytes && remaining > 0; ++i, --remaining)
            value = (value << 8) | *data++;
        return value;
    }

    /** From @p low to @p high, both included (a span of at most 2^32 values). */
    int integer (int low, int high)
    {
        const auto span = static_cast<std::uint64_t> (static_cast<std::int64_t> (high) - low) + 1;
        const auto numBytes = span <= 0x100 ? 1 : (span <= 0x10000 ? 2 : (span <= 0x1000000 ? 3 : 4));
        return static_cast<int> (low + static_cast<std::int64_t> (bits (numBytes) % span));
    }

    bool boolean() { return (bits (1) & 1) != 0; }

    /** 0 to 1, both included, in steps of 1 / 65535. */
    float unit() { return static_cast<float> (bits (2)) / 65535.0f; }

    template <typename T, std::size_t n>
    T pick (const T (&values)[n])
    {
        return values[integer (0, static_cast<int> (n) - 1)];
    }

private:
    const std::uint8_t* data;
    std::size_t remaining;
};
