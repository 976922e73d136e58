#include "support/PlainTessaryDSP.h"

#include <algorithm>
#include <cmath>

namespace
{
struct ModeVoicing
{
    float tremoloAmount;
    float phaserAmount;
    float delayScale;
};

// "Binary", "Analytical", "Difference"
constexpr std::array<ModeVoicing, 3> modeVoicing { {
    { 1.0f, 0.0f, 0.0f },
    { 0.4f, 1.0f, 0.5f },
    { 0.55f, 1.0f, 0.8f },
} };

constexpr double smootherRampSeconds = 0.03;
constexpr double delayLineSeconds = 0.03;
constexpr int delayLinePadding = 64;

constexpr float minimumDelaySamples = 4.0f;   // keeps every interpolation point already written
constexpr float centreDelaySeconds = 0.0025f; // wet centre delay per unit of delay scale
constexpr float baseDelaySeconds = 0.0004f;
constexpr float delaySwingSeconds = 0.004f;   // wet delay swing per unit of depth and level
constexpr float phaserEnabledAbove = 0.001f;
constexpr float twoPi = 6.2831855f;
constexpr float pi = 3.1415927f;

// Parameter indices
constexpr int stepsIndex = 0, rateIndex = 1, depthIndex = 2, patternIndex = 3, mixIndex = 4, modeIndex = 5;
} // namespace

PlainTessaryDSP::PlainTessaryDSP() = default;
PlainTessaryDSP::~PlainTessaryDSP() = default;

void PlainTessaryDSP::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const auto delayLength = delayLinePadding + static_cast<int> (std::floor (delayLineSeconds * sampleRate));
    for (auto* lines : { &wetDelay, &dryDelay })
        for (auto& line : *lines)
            line.reset (delayLength);

    for (auto& channel : allpassState)
        channel.fill (0.0f);

    for (auto* smoother : { &mixSmoothed, &depthSmoothed, &tremoloSmoothed, &phaserSmoothed, &delayScaleSmoothed, &dryDelaySmoothed })
        smoother->reset (sampleRate, smootherRampSeconds);

    stepIndex = 0;
    stepPhase = 0.0f;
    lfoPhase = 0.0f;
    level = { 0.5f, 0.5f };
    activeMode = activeSteps = activePatternIndex = -1;
    firstBlock = true;
}

void PlainTessaryDSP::setParameter (int index, float value)
{
    if (static_cast<unsigned> (index) < static_cast<unsigned> (numParameters) && std::isfinite (value))
        parameterValues[static_cast<size_t> (index)] = value;
}

void PlainTessaryDSP::generatePattern (int mode, int steps, float patternValue, bool restart)
{
    patterns.generate (mode, steps, patternValue, restart);
}

PlainTessaryDSP::BlockSettings PlainTessaryDSP::computeBlockSettings() const noexcept
{
    BlockSettings s;
    s.mode = std::clamp (juce::roundToInt (parameterValues[modeIndex]), 0, 2);
    s.steps = 1 << std::clamp (juce::roundToInt (parameterValues[stepsIndex]), 0, 4);

    const auto pattern = parameterValues[patternIndex];
    s.patternValue = pattern < 0.0f ? 0.0f : std::min (pattern, 1.0f);
    s.patternIndex = pattern < 0.0f ? 0 : StepPatternGenerator::patternIndexFor (s.patternValue);

    // Steps per second: 0.4 Hz at 0, 3.0984 Hz at 0.5, 24 Hz at 1.
    s.rateHz = 0.4f * std::pow (60.0f, parameterValues[rateIndex]);

    // The level glides over a fifth (Analytical) or 35 % (Difference) of a step, at least 4 ms.
    s.smoothingSeconds = s.mode == 0 ? 0.002f
                       : s.mode == 1 ? std::max (0.004f, 0.2f / s.rateHz)
                                     : std::max (0.004f, 0.35f / s.rateHz);
    const auto sampleRateF = static_cast<float> (sampleRate);
    s.levelCoefficient = 1.0f - std::exp (-1.0f / (sampleRateF * s.smoothingSeconds));

    const auto& voicing = modeVoicing[static_cast<size_t> (s.mode)];
    s.mix = parameterValues[mixIndex];
    s.shapedDepth = std::pow (std::clamp (parameterValues[depthIndex], 0.0f, 1.0f), 1.3f);
    s.tremoloAmount = voicing.tremoloAmount;
    s.phaserAmount = voicing.phaserAmount;
    s.delayScale = voicing.delayScale;
    s.dryDelaySamples = (voicing.delayScale * centreDelaySeconds + baseDelaySeconds) * sampleRateF;
    return s;
}

void PlainTessaryDSP::applyBlockSettings (const BlockSettings& s) noexcept
{
    if (s.mode != activeMode || s.steps != activeSteps || s.patternIndex != activePatternIndex)
    {
        stepIndex = std::min (stepIndex, s.steps - 1);
        generatePattern (s.mode, s.steps, s.patternValue, true);
        activeMode = s.mode;
        activeSteps = s.steps;
        activePatternIndex = s.patternIndex;
    }

    const std::array<std::pair<Smoother*, float>, 6> targets { {
        { &mixSmoothed, s.mix },
        { &depthSmoothed, s.shapedDepth },
        { &tremoloSmoothed, s.tremoloAmount },
        { &phaserSmoothed, s.phaserAmount },
        { &delayScaleSmoothed, s.delayScale },
        { &dryDelaySmoothed, s.dryDelaySamples },
    } };

    for (const auto& [smoother, target] : targets)
    {
        // A target approximately equal to the present one does not restart the ramp.
        if (firstBlock)
            smoother->setCurrentAndTargetValue (target);
        else if (! juce::approximatelyEqual (target, smoother->getTargetValue()))
            smoother->setTargetValue (target);
    }

    firstBlock = false;
}

void PlainTessaryDSP::process (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = std::min (buffer.getNumChannels(), maxChannels);

    if (numChannels == 0 || buffer.getNumSamples() == 0)
        return;

    const auto settings = computeBlockSettings();
    applyBlockSettings (settings);

    if (settings.steps == 1)
        renderSamples<true> (buffer, numChannels, settings);
    else
        renderSamples<false> (buffer, numChannels, settings);
}

template <bool oscillator>
void PlainTessaryDSP::renderSamples (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& s) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto sampleRateF = static_cast<float> (sampleRate);
    const auto increment = s.rateHz / sampleRateF;
    const auto a = s.levelCoefficient;
    const auto maxCornerHz = 0.45f * sampleRateF;
    const bool differenceMode = s.mode == 2;
    const bool squareWave = s.mode == 0;

    std::array<float*, maxChannels> channelData {};
    for (int c = 0; c < numChannels; ++c)
        channelData[static_cast<size_t> (c)] = buffer.getWritePointer (c);

    for (int i = 0; i < numSamples; ++i)
    {
        float targetLeft, targetRight;

        if constexpr (oscillator)
        {
            lfoPhase += increment;
            if (lfoPhase >= 1.0f)
                lfoPhase -= 1.0f;

            const auto theta = lfoPhase * twoPi;

            if (squareWave)
            {
                targetLeft = targetRight = std::sin (theta) > 0.0f ? 1.0f : 0.0f;
            }
            else
            {
                targetLeft = 0.5f + 0.5f * std::sin (theta);
                targetRight = 0.5f + 0.5f * std::cos (theta);   // a quarter cycle ahead
            }
        }
        else
        {
            stepPhase += increment;
            if (stepPhase >= 1.0f)
            {
                ++stepIndex;
                stepPhase -= 1.0f;

                if (stepIndex >= s.steps)
                {
                    stepIndex = 0;
                    if (differenceMode)   // every pass plays the next stretch of the sequences
                        generatePattern (2, s.steps, s.patternValue, false);
                }
            }

            targetLeft = patterns.level (0, stepIndex);
            targetRight = patterns.level (1, stepIndex);
        }

        level[0] += (targetLeft - level[0]) * a;
        level[1] += (targetRight - level[1]) * a;

        const auto mix = mixSmoothed.getNextValue();
        const auto depth = depthSmoothed.getNextValue();
        const auto tremolo = tremoloSmoothed.getNextValue();
        const auto phaser = phaserSmoothed.getNextValue();
        const auto delayScale = delayScaleSmoothed.getNextValue();
        const auto dryDelaySamples = std::max (dryDelaySmoothed.getNextValue(), minimumDelaySamples);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = static_cast<size_t> (c);
            float* samples = channelData[ch];
            // NaN is stored as silence and magnitudes beyond 1e6 at that bound.
            const auto raw = samples[i];
            const auto x = raw < -1.0e6f ? -1.0e6f : (raw > 1.0e6f ? 1.0e6f : (raw == raw ? raw : 0.0f));
            const auto p = level[ch];

            const auto dry = dryDelay[ch].readThenWrite (dryDelaySamples, x);

            const auto wetDelaySeconds = (depth * delaySwingSeconds * (p - 0.5f) + centreDelaySeconds) * delayScale + baseDelaySeconds;
            auto wet = wetDelay[ch].readThenWrite (std::max (wetDelaySeconds * sampleRateF, minimumDelaySamples), x);

            if (phaser > phaserEnabledAbove)
            {
                // Corner from 250 Hz to 5656.9 Hz at full depth, 1189.2 Hz at depth 0.
                const auto cornerHz = std::min (250.0f * std::pow (2.0f, 4.5f * ((p - 0.5f) * depth + 0.5f)), maxCornerHz);
                const auto t = std::tan (pi * cornerHz / sampleRateF);
                const auto g = (t - 1.0f) / (t + 1.0f);

                auto u = wet;
                for (auto& state : allpassState[ch])
                {
                    const auto y = g * u + state;
                    state = u - g * y;
                    u = y;
                }

                wet = u * (phaser * 0.5f) + wet * (1.0f - phaser * 0.5f);
            }

            const auto gain = 1.0f - tremolo * depth * (1.0f - p);
            samples[i] = gain * wet * mix + (1.0f - mix) * dry;
        }
    }
}
