#include "pedals/tessary/TessaryDSP.h"

#include "pedals/tessary/TessaryMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace tessaryVoicing;

void TessaryDSP::prepare (double newSampleRate)
{
    const auto delayLength = resetVoice (newSampleRate);

    for (auto& line : inputHistory)
        line.reset (delayLength);

    lastCornerExponent.fill (std::numeric_limits<float>::quiet_NaN()); // matches nothing
    lastCoefficient.fill (0.0f);
}

void TessaryDSP::render (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings, bool oscillator) noexcept
{
    oscillator ? renderChunks<true> (buffer, numChannels, settings) : renderChunks<false> (buffer, numChannels, settings);
}

template <bool oscillator>
void TessaryDSP::renderChunks (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings) noexcept
{
    ChunkControls controls;
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int offset = 0; offset < buffer.getNumSamples(); offset += chunkSize)
    {
        const auto n = std::min (chunkSize, buffer.getNumSamples() - offset);
        runControls<oscillator> (controls, n, settings);
        computeDelaysAndCoefficients (controls, n, numChannels);

        if (numChannels == 2)
            runVoice<2> (channels, offset, n, controls);
        else
            runVoice<1> (channels, offset, n, controls);
    }
}

namespace
{
/** The smoother's next @p n values: its target throughout when it is not ramping. Returns
    whether all of them are that one value. */
template <typename Smoother>
bool fillFromSmoother (Smoother& smoother, float* values, int n) noexcept
{
    if (! smoother.isSmoothing())
    {
        std::fill (values, values + n, smoother.getTargetValue());
        return true;
    }

    for (int i = 0; i < n; ++i)
        values[i] = smoother.getNextValue();
    return false;
}
} // namespace

template <bool oscillator>
void TessaryDSP::runControls (ChunkControls& controls, int n, const BlockSettings& s) noexcept
{
    const auto increment = s.rateHz / static_cast<float> (sampleRate);
    const auto a = s.levelCoefficient;
    auto levelLeft = level[0], levelRight = level[1];

    if constexpr (oscillator)
    {
        // The phases first, then their sines and cosines all at once, then the glide.
        float theta[chunkSize], sine[chunkSize], cosine[chunkSize];
        for (int i = 0; i < n; ++i)
        {
            lfoPhase += increment;
            if (lfoPhase >= 1.0f)
                lfoPhase -= 1.0f;
            theta[i] = lfoPhase * twoPi;
        }

        tessaryMath::sinCos (theta, sine, cosine, n);

        for (int i = 0; i < n; ++i)
        {
            float targetLeft, targetRight;

            if (s.mode == 0)
            {
                targetLeft = targetRight = sine[i] > 0.0f ? 1.0f : 0.0f;
            }
            else
            {
                targetLeft = 0.5f + 0.5f * sine[i];
                targetRight = 0.5f + 0.5f * cosine[i]; // a quarter cycle ahead
            }

            levelLeft += (targetLeft - levelLeft) * a;
            levelRight += (targetRight - levelRight) * a;
            controls.level[0][i] = levelLeft;
            controls.level[1][i] = levelRight;
        }
    }
    else
    {
        // The targets change only with the step (or with the table, at a "Difference" wrap).
        auto targetLeft = patterns.level (0, stepIndex);
        auto targetRight = patterns.level (1, stepIndex);

        for (int i = 0; i < n; ++i)
        {
            if (advanceStepClock (increment, s))
            {
                targetLeft = patterns.level (0, stepIndex);
                targetRight = patterns.level (1, stepIndex);
            }

            // Once a level has reached its target exactly, the glide adds (0 x a) = 0 to it: skip
            // the dependent arithmetic, which would otherwise set the pace of the whole loop.
            if (levelLeft != targetLeft || levelRight != targetRight)
            {
                levelLeft += (targetLeft - levelLeft) * a;
                levelRight += (targetRight - levelRight) * a;
            }

            controls.level[0][i] = levelLeft;
            controls.level[1][i] = levelRight;
        }
    }

    level = { levelLeft, levelRight };

    fillFromSmoother (smoothers.mix, controls.mix, n);
    fillFromSmoother (smoothers.depth, controls.depth, n);
    fillFromSmoother (smoothers.tremolo, controls.tremolo, n);
    const auto phaserSteady = fillFromSmoother (smoothers.phaser, controls.phaser, n);
    controls.phaserOff = phaserSteady && ! (controls.phaser[0] > phaserEnabledAbove);
    const auto delayScaleSteady = fillFromSmoother (smoothers.delayScale, controls.delayScale, n);
    const auto dryDelaySteady = fillFromSmoother (smoothers.dryDelay, controls.dryDelaySamples, n);

    for (int i = 0; i < n; ++i)
        controls.dryDelaySamples[i] = std::max (controls.dryDelaySamples[i], minimumDelaySamples);

    // With a delay scale of exactly 0 the wet delay is (finite x 0 + base) x rate, bit for bit the
    // dry delay of a scale-0 mode, so both paths read the same point.
    const auto unmodulatedDelay = std::max (baseDelaySeconds * static_cast<float> (sampleRate), minimumDelaySamples);
    controls.wetIsDry = delayScaleSteady && dryDelaySteady && controls.delayScale[0] == 0.0f
                        && controls.dryDelaySamples[0] == unmodulatedDelay;
}

void TessaryDSP::computeDelaysAndCoefficients (ChunkControls& controls, int n, int numChannels) noexcept
{
    const auto sampleRateF = static_cast<float> (sampleRate);
    const auto maxCornerHz = 0.45f * sampleRateF;

    for (int c = 0; c < numChannels; ++c)
    {
        const float* p = controls.level[c];
        float* wetDelaySamples = controls.wetDelaySamples[c];

        for (int i = 0; ! controls.wetIsDry && i < n; ++i)
        {
            const auto wetDelaySeconds = (controls.depth[i] * delaySwingSeconds * (p[i] - 0.5f) + centreDelaySeconds) * controls.delayScale[i] + baseDelaySeconds;
            wetDelaySamples[i] = std::max (wetDelaySeconds * sampleRateF, minimumDelaySamples);
        }

        if (controls.phaserOff)
            continue;

        // Corner from 250 Hz to 5656.9 Hz at full depth, 1189.2 Hz at depth 0. Each pass below is
        // free of dependencies between samples, so the power and tangent calls overlap.
        float exponent[chunkSize], t[chunkSize];
        for (int i = 0; i < n; ++i)
            exponent[i] = 4.5f * ((p[i] - 0.5f) * controls.depth[i] + 0.5f);

        float* coefficient = controls.allpassCoefficient[c];
        auto& lastExponent = lastCornerExponent[static_cast<size_t> (c)];
        auto& lastG = lastCoefficient[static_cast<size_t> (c)];

        // Equal exponents give equal coefficients: a settled level (or no depth) costs no power
        // or tangent at all.
        if (std::all_of (exponent, exponent + n, [e = lastExponent] (float x) { return x == e; }))
        {
            std::fill (coefficient, coefficient + n, lastG);
            continue;
        }

        tessaryMath::exp2 (exponent, t, n);

        for (int i = 0; i < n; ++i)
        {
            const auto cornerHz = std::min (250.0f * t[i], maxCornerHz);
            t[i] = pi * cornerHz / sampleRateF;
        }

        tessaryMath::tan (t, t, n);

        for (int i = 0; i < n; ++i)
            coefficient[i] = (t[i] - 1.0f) / (t[i] + 1.0f);

        lastExponent = exponent[n - 1];
        lastG = coefficient[n - 1];
    }
}

template <int numChannels>
void TessaryDSP::runVoice (float* const* channels, int offset, int n, const ChunkControls& k) noexcept
{
    float dry[maxChannels][chunkSize], wet[maxChannels][chunkSize];

    for (int c = 0; c < numChannels; ++c)
    {
        // Every read of this chunk reaches at least two samples back, so the chunk's own input can
        // go into the history first and all its reads then run independently of each other.
        auto& history = inputHistory[static_cast<size_t> (c)];
        const auto start = history.getWritePosition();
        float input[chunkSize];
        const float* samples = channels[c] + offset;
        for (int i = 0; i < n; ++i)
            input[i] = sanitiseInput (samples[i]);
        history.writeBlock (input, n);
        history.readBlock (start, k.dryDelaySamples, dry[c], n);

        // Without delay modulation ("Binary") both paths read the same point.
        if (k.wetIsDry || std::equal (k.wetDelaySamples[c], k.wetDelaySamples[c] + n, k.dryDelaySamples))
            std::memcpy (wet[c], dry[c], sizeof (float) * static_cast<size_t> (n));
        else
            history.readBlock (start, k.wetDelaySamples[c], wet[c], n);
    }

    runPhaser<numChannels> (wet, n, k);

    for (int c = 0; c < numChannels; ++c)
    {
        float* samples = channels[c] + offset;
        const float* p = k.level[c];

        for (int i = 0; i < n; ++i)
        {
            const auto gain = 1.0f - k.tremolo[i] * k.depth[i] * (1.0f - p[i]);
            samples[i] = gain * wet[c][i] * k.mix[i] + (1.0f - k.mix[i]) * dry[c][i];
        }
    }
}

template <int numChannels>
void TessaryDSP::runPhaser (float (&wet)[maxChannels][chunkSize], int n, const ChunkControls& k) noexcept
{
    // Four first-order allpass stages per channel; the channels interleave so that the processor
    // works on two independent chains at once.
    if (k.phaserOff)
        return;

    for (int i = 0; i < n; ++i)
    {
        const auto phaser = k.phaser[i];
        if (! (phaser > phaserEnabledAbove))
            continue;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto g = k.allpassCoefficient[c][i];
            auto& state = allpassState[static_cast<size_t> (c)];
            const auto input = wet[c][i];
            auto u = input;
            for (auto& s : state)
            {
                const auto y = g * u + s;
                s = u - g * y;
                u = y;
            }

            wet[c][i] = u * (phaser * 0.5f) + input * (1.0f - phaser * 0.5f);
        }
    }
}
