#pragma once

#include "pedals/tessary/DelayLine.h"
#include "pedals/tessary/TessaryVoiceBase.h"

#include <algorithm>
#include <array>
#include <vector>

/** A ring buffer read at a fractional delay with cubic (Catmull-Rom) interpolation, then written.
    Because the read comes first, a delay of d returns the sample written d samples earlier; delays
    must be at least 4 samples so that every interpolation point has already been written. */
class PlainDelayLine
{
public:
    /** Sizes the line to @p numSamples, all silent, writing from the start. May allocate. */
    void reset (int numSamples)
    {
        storage.assign (static_cast<size_t> (numSamples), 0.0f);
        length = numSamples;
        writePosition = 0;
    }

    /** Reads the line @p delaySamples (4 to length - 3) back, then stores @p input. */
    float readThenWrite (float delaySamples, float input) noexcept
    {
        const float* samples = storage.data();

        // Longer delays than the line allows (and NaN) read at its limit, never outside it.
        const auto limit = std::max (4.0f, static_cast<float> (length - DelayLine::readMargin));
        const auto delay = delaySamples < limit ? delaySamples : limit;

        auto readPosition = static_cast<float> (writePosition) - delay;
        while (readPosition < 0.0f)
            readPosition += static_cast<float> (length);

        const auto j = static_cast<int> (readPosition);
        const auto frac = readPosition - static_cast<float> (j);

        const auto xm1 = samples[wrap (j - 1)];
        const auto x0 = samples[wrap (j)];
        const auto x1 = samples[wrap (j + 1)];
        const auto x2 = samples[wrap (j + 2)];

        const auto c0 = x0;
        const auto c1 = 0.5f * (x1 - xm1);
        const auto c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const auto c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        const auto result = ((c3 * frac + c2) * frac + c1) * frac + c0;

        storage[static_cast<size_t> (writePosition)] = input;
        if (++writePosition == length)
            writePosition = 0;

        return result;
    }

private:
    int wrap (int position) const noexcept
    {
        if (position < 0)
            return position + length;
        if (position >= length)
            return position - length;
        return position;
    }

    std::vector<float> storage;
    int length = 0;
    int writePosition = 0;
};

/** The engine in its plain, sample-by-sample form, written straight from the algorithm: the
    reference that the optimised engine must match sample for sample. Not shipped.

    A clock driven by `rate` walks through 1 to 16 steps, and each channel's smoothed step level
    drives a short modulated delay, a four-stage allpass phaser and a tremolo, scaled by `depth`
    and blended by `mix` with a time-aligned dry path.

    The parameters, the sequencer's state and the once-per-block work are TessaryVoiceBase's, as
    in the engine: only the rendering differs. */
class PlainTessaryDSP : public TessaryVoiceBase
{
public:
    /** A voice on the given elementary functions: the engine's own, or another set to measure
        the engine against. */
    explicit PlainTessaryDSP (const tessaryVoicing::ElementaryFunctions& functionsToUse = tessaryVoicing::ownFunctions)
    {
        functions = &functionsToUse;
    }

    void prepare (double sampleRate) override;

private:
    void render (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings, bool oscillator) noexcept override;

    template <bool oscillator>
    void renderSamples (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings) noexcept;

    std::array<PlainDelayLine, maxChannels> wetDelay;
    std::array<PlainDelayLine, maxChannels> dryDelay;
};
