/*
 * Builds a table of ways to overwrite an audio block with NaN, infinities, extreme magnitudes or
 * denormals. Each entry pairs a name with a captureless lambda that works in place on the first
 * numSamples samples. Some entries touch only part of the block, so the caller fills it with
 * ordinary signal first and the rest of that signal survives.
 */
#pragma once

// Kinds of damaged input blocks, shared by the processor-level and the host-level tests.

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <ostream>

namespace reliability
{
struct Damage
{
    // Becomes part of a GoogleTest case name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    /** Damages block number @p index (0, 1, 2, ...) of a run of damaged blocks in place. */
    void (*apply) (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, int index);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
inline void PrintTo (const Damage& d, std::ostream* os) { *os << d.name; }

namespace damage
{
constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
constexpr auto inf = std::numeric_limits<float>::infinity();

inline void fill (juce::AudioBuffer<float>& b, int channels, int n, float value)
{
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, n);
}
} // namespace damage

// OneNaN needs n above zero, as it takes index * 37 modulo n: in blocks of 256, indices 0, 1 and 2
// hit samples 0, 37 and 74 of channel 0.
inline const Damage damages[] = {
    { "AllNaN", [] (auto& b, int channels, int n, int) { damage::fill (b, channels, n, damage::nan); } },
    { "OneNaN", [] (auto& b, int, int n, int index) { b.setSample (0, (index * 37) % n, damage::nan); } },
    { "NaNLeftOnly", [] (auto& b, int, int n, int) { juce::FloatVectorOperations::fill (b.getWritePointer (0), damage::nan, n); } },
    { "PlusInfinity", [] (auto& b, int channels, int n, int) { damage::fill (b, channels, n, damage::inf); } },
    { "MinusInfinity", [] (auto& b, int channels, int n, int) { damage::fill (b, channels, n, -damage::inf); } },
    { "AlternatingInfinities", [] (auto& b, int channels, int n, int) {
         for (int c = 0; c < channels; ++c)
             for (int i = 0; i < n; ++i)
                 b.setSample (c, i, i % 2 == 0 ? damage::inf : -damage::inf);
     } },
    { "Huge", [] (auto& b, int channels, int n, int) { damage::fill (b, channels, n, 1.0e30f); } },
    { "LargestFloats", [] (auto& b, int channels, int n, int) {
         // The sign flips every three samples, so the difference across a flip overflows to
         // infinity although each sample is finite.
         for (int c = 0; c < channels; ++c)
             for (int i = 0; i < n; ++i)
                 b.setSample (c, i, (i / 3) % 2 == 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max());
     } },
    { "NaNAndInfinityMixed", [] (auto& b, int channels, int n, int) {
         // Samples 0, 10, 20 become NaN and 5, 15, 25 infinity; those between keep their signal.
         for (int c = 0; c < channels; ++c)
             for (int i = 0; i < n; i += 5)
                 b.setSample (c, i, i % 10 == 0 ? damage::nan : damage::inf);
     } },
    { "Denormals", [] (auto& b, int channels, int n, int) {
         for (int c = 0; c < channels; ++c)
             for (int i = 0; i < n; ++i)
                 b.setSample (c, i, (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * static_cast<float> (1 + i));
     } },
};
} // namespace reliability
