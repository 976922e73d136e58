#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

/** Whether two buffers hold the same channels and samples, bit for bit (so -0 differs from 0, and
    a NaN equals only the same NaN). */
inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}
