#include "pedals/tessary/TessaryDSP.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

// What the delay lines store of the input: NaN as silence and anything beyond a million (120 dB
// over full scale, infinities included) at that bound, so that a damaged block cannot leave the
// voice producing NaN or infinity once the input is sane again.
constexpr float inputLimit = 1.0e6f;

inline float sanitiseInput (float x) noexcept
{
    return x < -inputLimit ? -inputLimit : (x > inputLimit ? inputLimit : (x == x ? x : 0.0f));
}

// Parameter indices
constexpr int stepsIndex = 0, rateIndex = 1, depthIndex = 2, patternIndex = 3, mixIndex = 4, modeIndex = 5;
} // namespace

TessaryDSP::TessaryDSP() = default;
TessaryDSP::~TessaryDSP() = default;

void TessaryDSP::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    const auto delayLength = delayLinePadding + static_cast<int> (std::floor (delayLineSeconds * sampleRate));
    for (auto& line : inputHistory)
        line.reset (delayLength);

    for (auto& channel : allpassState)
        channel.fill (0.0f);

    lastCornerExponent.fill (std::numeric_limits<float>::quiet_NaN());   // matches nothing
    lastCoefficient.fill (0.0f);

    for (auto* smoother : { &mixSmoothed, &depthSmoothed, &tremoloSmoothed, &phaserSmoothed, &delayScaleSmoothed, &dryDelaySmoothed })
        smoother->reset (sampleRate, smootherRampSeconds);

    stepIndex = 0;
    stepPhase = 0.0f;
    lfoPhase = 0.0f;
    level = { 0.5f, 0.5f };
    activeMode = activeSteps = activePatternIndex = -1;
    firstBlock = true;
}

void TessaryDSP::setParameter (int index, float value)
{
    // A value that is not a number would stall the step clock for good; the last one stays.
    if (static_cast<unsigned> (index) < static_cast<unsigned> (numParameters) && std::isfinite (value))
        parameterValues[static_cast<size_t> (index)] = value;
}

void TessaryDSP::generatePattern (int mode, int steps, float patternValue, bool restart)
{
    patterns.generate (mode, steps, patternValue, restart);
}

TessaryDSP::BlockSettings TessaryDSP::computeBlockSettings() const noexcept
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

void TessaryDSP::applyBlockSettings (const BlockSettings& s) noexcept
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

void TessaryDSP::process (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = std::min (buffer.getNumChannels(), maxChannels);

    if (numChannels == 0 || buffer.getNumSamples() == 0)
        return;

    const auto settings = computeBlockSettings();
    applyBlockSettings (settings);

    if (settings.steps == 1)
        renderChunks<true> (buffer, numChannels, settings);
    else
        renderChunks<false> (buffer, numChannels, settings);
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
        for (int i = 0; i < n; ++i)
        {
            lfoPhase += increment;
            if (lfoPhase >= 1.0f)
                lfoPhase -= 1.0f;

            const auto theta = lfoPhase * twoPi;
            float targetLeft, targetRight;

            if (s.mode == 0)
            {
                targetLeft = targetRight = std::sin (theta) > 0.0f ? 1.0f : 0.0f;
            }
            else
            {
                targetLeft = 0.5f + 0.5f * std::sin (theta);
                targetRight = 0.5f + 0.5f * std::cos (theta);   // a quarter cycle ahead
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
            stepPhase += increment;
            if (stepPhase >= 1.0f)
            {
                ++stepIndex;
                stepPhase -= 1.0f;

                if (stepIndex >= s.steps)
                {
                    stepIndex = 0;
                    if (s.mode == 2)   // every pass plays the next stretch of the sequences
                        generatePattern (2, s.steps, s.patternValue, false);
                }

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

    fillFromSmoother (mixSmoothed, controls.mix, n);
    fillFromSmoother (depthSmoothed, controls.depth, n);
    fillFromSmoother (tremoloSmoothed, controls.tremolo, n);
    const auto phaserSteady = fillFromSmoother (phaserSmoothed, controls.phaser, n);
    controls.phaserOff = phaserSteady && ! (controls.phaser[0] > phaserEnabledAbove);
    const auto delayScaleSteady = fillFromSmoother (delayScaleSmoothed, controls.delayScale, n);
    const auto dryDelaySteady = fillFromSmoother (dryDelaySmoothed, controls.dryDelaySamples, n);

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

        for (int i = 0; i < n; ++i)
        {
            // exp2f gives exactly powf (2, x) for every exponent the voice can produce (0 to 4.5,
            // tested exhaustively) at half the cost.
            const auto cornerHz = std::min (250.0f * std::exp2 (exponent[i]), maxCornerHz);
            t[i] = pi * cornerHz / sampleRateF;
        }

        for (int i = 0; i < n; ++i)
            t[i] = std::tan (t[i]);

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
