/*
 * Renders the tremolo, phaser and modulated delay one sample at a time, in place. For each sample
 * a clock or oscillator yields a target per channel, one-pole smoothing turns it into a level, and
 * that level moves the wet delay, the phaser corner and the tremolo gain before the delayed dry
 * signal is blended in. Phases, levels, smoothers, allpass states and delay lines carry over
 * between blocks, so prepare must size the lines before the first render.
 */
#include "support/PlainTessaryDSP.h"

#include <algorithm>
#include <cmath>

using namespace tessaryVoicing;

void PlainTessaryDSP::prepare (double newSampleRate)
{
    const auto delayLength = resetVoice (newSampleRate);

    // Resizing the lines may allocate, so it belongs here and not in render.
    for (auto* lines : { &wetDelay, &dryDelay })
        for (auto& line : *lines)
            line.reset (delayLength);
}

void PlainTessaryDSP::render (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings, bool oscillator) noexcept
{
    // Choosing the template once per block keeps this test out of the sample loop.
    oscillator ? renderSamples<true> (buffer, numChannels, settings) : renderSamples<false> (buffer, numChannels, settings);
}

template <bool oscillator>
void PlainTessaryDSP::renderSamples (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& s) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto sampleRateF = static_cast<float> (sampleRate);
    const auto increment = s.rateHz / sampleRateF;
    const auto a = s.levelCoefficient;
    // Staying below half the sample rate keeps the tangent further down finite and positive.
    const auto maxCornerHz = 0.45f * sampleRateF;
    const bool squareWave = s.mode == 0;

    std::array<float*, maxChannels> channelData {};
    for (int c = 0; c < numChannels; ++c)
        channelData[static_cast<size_t> (c)] = buffer.getWritePointer (c);

    for (int i = 0; i < numSamples; ++i)
    {
        float targetLeft, targetRight;

        if constexpr (oscillator)
        {
            if (s.synced)
            {
                advanceSyncedOscillator();
            }
            else
            {
                lfoPhase += increment;
                if (lfoPhase >= 1.0f)
                    lfoPhase -= 1.0f;
            }

            const auto theta = lfoPhase * twoPi;

            if (squareWave)
            {
                targetLeft = targetRight = functions->sin (theta) > 0.0f ? 1.0f : 0.0f;
            }
            else
            {
                targetLeft = 0.5f + 0.5f * functions->sin (theta);
                targetRight = 0.5f + 0.5f * functions->cos (theta); // a quarter cycle ahead
            }
        }
        else
        {
            if (s.synced)
            {
                advanceSyncedStepClock (s);
            }
            else
            {
                // The free clock moves on by `increment` steps a sample.
                stepPhase += increment;
                if (stepPhase >= 1.0f)
                    beginNextStep (s);
            }
            targetLeft = patterns.level (0, stepIndex);
            targetRight = patterns.level (1, stepIndex);
        }

        // With a = 0.1, a level at 0 chasing a target of 1 goes to 0.1, then 0.19.
        level[0] += (targetLeft - level[0]) * a;
        level[1] += (targetRight - level[1]) * a;

        // The smoothers advance once per sample, outside the channel loop; inside it, stereo ramps
        // would run twice as fast and the channels would differ.
        const auto mix = smoothers.mix.getNextValue();
        const auto depth = smoothers.depth.getNextValue();
        const auto tremolo = smoothers.tremolo.getNextValue();
        const auto phaser = smoothers.phaser.getNextValue();
        const auto delayScale = smoothers.delayScale.getNextValue();
        const auto dryDelaySamples = std::max (smoothers.dryDelay.getNextValue(), minimumDelaySamples);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = static_cast<size_t> (c);
            float* samples = channelData[ch];
            const auto x = sanitiseInput (samples[i]);
            const auto p = level[ch];

            const auto dry = dryDelay[ch].readThenWrite (dryDelaySamples, x);

            // At p = 0.5 or depth 0 the swing term vanishes, leaving the scaled centre delay plus
            // the unscaled base.
            const auto wetDelaySeconds = (depth * delaySwingSeconds * (p - 0.5f) + centreDelaySeconds) * delayScale + baseDelaySeconds;
            auto wet = wetDelay[ch].readThenWrite (std::max (wetDelaySeconds * sampleRateF, minimumDelaySamples), x);

            if (phaser > phaserEnabledAbove)
            {
                // Corner from 250 Hz to 5656.9 Hz at full depth, 1189.2 Hz at depth 0.
                const auto cornerHz = std::min (250.0f * functions->exp2 (4.5f * ((p - 0.5f) * depth + 0.5f)), maxCornerHz);
                const auto t = functions->tan (pi * cornerHz / sampleRateF);
                // A corner at a quarter of the sample rate gives t = 1 and g = 0; lower corners
                // push g towards -1.
                const auto g = (t - 1.0f) / (t + 1.0f);

                auto u = wet;
                for (auto& state : allpassState[ch])
                {
                    const auto y = g * u + state;
                    // The state needs this stage's input, so it is updated before u takes the
                    // output.
                    state = u - g * y;
                    u = y;
                }

                wet = u * (phaser * 0.5f) + wet * (1.0f - phaser * 0.5f);
            }

            // With tremolo and depth at 1, p = 0.25 gives a gain of 0.25; p = 1 leaves the wet
            // signal at full level.
            const auto gain = 1.0f - tremolo * depth * (1.0f - p);
            samples[i] = gain * wet * mix + (1.0f - mix) * dry;
        }
    }
}
