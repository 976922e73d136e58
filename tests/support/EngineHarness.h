#pragma once

#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryParameters.h"
#include "support/AudioComparison.h"

#include <functional>
#include <vector>

// Parameters by name in tests: TessarySettings().with ({ { P::mix, 1.0f } }), indexOf (P::mode); the
// settings several tests share are named in support/SettingsCases.h.
using P = TessaryParameter;

/** A reproducible test signal: white noise in -amplitude..amplitude, one stream per channel. */
inline juce::AudioBuffer<float> noiseBuffer (int channels, int samples, float amplitude = 1.0f, juce::int64 seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

/** Processes @p input through @p dsp (the shipped engine or its plain form) in blocks of
    @p blockSize, calling @p beforeBlock (block start) before each: a host's changes between
    blocks. */
inline juce::AudioBuffer<float> render (TessaryVoiceBase& dsp, const juce::AudioBuffer<float>& input, int blockSize,
                                        const std::function<void (int)>& beforeBlock = {})
{
    auto output = input;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, output.getNumSamples() - start);
        if (beforeBlock)
            beforeBlock (start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        dsp.process (block);
    }
    return output;
}
