#include "pedals/tessary/TessaryDSP.h"

#include "pedals/tessary/TessaryMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

using namespace tessaryVoicing;

TessaryDSP::TessaryDSP() noexcept
{
    for (auto set : { InstructionSet::avx512, InstructionSet::avx2 })
        if (useInstructionSet (set))
            break;
}

bool TessaryDSP::supports (InstructionSet set) noexcept
{
#if TESSARY_WIDE_RENDERERS
    __builtin_cpu_init();
    switch (set)
    {
        case InstructionSet::baseline: return true;
        case InstructionSet::avx2: return __builtin_cpu_supports ("x86-64-v3") != 0;
        case InstructionSet::avx512: return __builtin_cpu_supports ("x86-64-v4") != 0;
    }
    return false;
#else
    return set == InstructionSet::baseline;
#endif
}

bool TessaryDSP::useInstructionSet (InstructionSet set) noexcept
{
    if (! supports (set))
        return false;

    instructionSet = set;
    return true;
}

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
#if TESSARY_WIDE_RENDERERS
    if (instructionSet == InstructionSet::avx512)
        return renderAvx512 (buffer, numChannels, settings, oscillator);
    if (instructionSet == InstructionSet::avx2)
        return renderAvx2 (buffer, numChannels, settings, oscillator);
#endif
    renderBaseline (buffer, numChannels, settings, oscillator);
}

// Each renderer takes every function it calls into itself ("flatten"), so that all of it is
// compiled for its instruction set; what is not inlined (the rare slow paths of the elementary
// functions, the pattern generation) stays the baseline's.
#if defined(__GNUC__)
 #define TESSARY_FLATTEN __attribute__ ((flatten))
#else
 #define TESSARY_FLATTEN
#endif

TESSARY_FLATTEN void TessaryDSP::renderBaseline (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings,
                                                 bool oscillator) noexcept
{
    oscillator ? renderChunks<true> (buffer, numChannels, settings) : renderChunks<false> (buffer, numChannels, settings);
}

#if TESSARY_WIDE_RENDERERS
TESSARY_FLATTEN void TessaryDSP::renderAvx2 (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings,
                                             bool oscillator) noexcept
{
    oscillator ? renderChunks<true> (buffer, numChannels, settings) : renderChunks<false> (buffer, numChannels, settings);
}

TESSARY_FLATTEN void TessaryDSP::renderAvx512 (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings,
                                               bool oscillator) noexcept
{
    oscillator ? renderChunks<true> (buffer, numChannels, settings) : renderChunks<false> (buffer, numChannels, settings);
}
#endif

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
        if (s.synced)
        {
            for (int i = 0; i < n; ++i)
                theta[i] = advanceSyncedOscillator() * twoPi;
        }
        else
        {
            auto phase = lfoPhase;
            for (int i = 0; i < n; ++i)
            {
                phase += increment;
                if (phase >= 1.0f)
                    phase -= 1.0f;
                theta[i] = phase * twoPi;
            }
            lfoPhase = phase;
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

        // Once a level has reached its target exactly, the glide adds (0 x a) = 0 to it: skip
        // the dependent arithmetic, which would otherwise set the pace of the whole loop.
        const auto glide = [&] (int i) {
            if (levelLeft != targetLeft || levelRight != targetRight)
            {
                levelLeft += (targetLeft - levelLeft) * a;
                levelRight += (targetRight - levelRight) * a;
            }

            controls.level[0][i] = levelLeft;
            controls.level[1][i] = levelRight;
        };

        if (s.synced)
        {
            for (int i = 0; i < n; ++i)
            {
                if (advanceSyncedStepClock (s))
                {
                    targetLeft = patterns.level (0, stepIndex);
                    targetRight = patterns.level (1, stepIndex);
                }

                glide (i);
            }
        }
        else
        {
            // The step phase in a local, which stays in a register (the member would make a trip
            // through memory part of every sample's chain); the clock's own step takes the member.
            auto phase = stepPhase;
            for (int i = 0; i < n; ++i)
            {
                phase += increment;
                if (phase >= 1.0f)
                {
                    stepPhase = phase;
                    beginNextStep (s);
                    phase = stepPhase;
                    targetLeft = patterns.level (0, stepIndex);
                    targetRight = patterns.level (1, stepIndex);
                }

                glide (i);
            }
            stepPhase = phase;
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
    // Four first-order allpass stages per channel, on the samples whose phaser amount is above
    // its threshold; the others pass, and leave the stages' states as they are.
    if (k.phaserOff)
        return;

#if defined(__SSE2__)
    // The two channels' chains run side by side in the low lanes of one register, each stage's
    // state kept in a register for the whole chunk; lane arithmetic is the scalar form's single
    // precision, operation for operation. The chains are a recurrence from sample to sample, so
    // their loop does nothing else: it takes its inputs and coefficients as interleaved pairs
    // and leaves its outputs as pairs, and the blend with the input is a loop of its own. A mono
    // block runs zeros in the second lane.
    alignas (16) float inputs[2 * chunkSize], coefficients[2 * chunkSize], outputs[2 * chunkSize];
    for (int i = 0; i < n; ++i)
    {
        inputs[2 * i] = wet[0][i];
        inputs[2 * i + 1] = numChannels == 2 ? wet[1][i] : 0.0f;
        coefficients[2 * i] = k.allpassCoefficient[0][i];
        coefficients[2 * i + 1] = numChannels == 2 ? k.allpassCoefficient[1][i] : 0.0f;
    }

    const auto loadPair = [] (const float* pair) { return _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (pair))); };
    const auto storePair = [] (float* pair, __m128 value) { _mm_storel_pi (reinterpret_cast<__m64*> (pair), value); };

    __m128 states[numAllpassStages];
    for (size_t stage = 0; stage < numAllpassStages; ++stage)
        states[stage] = _mm_setr_ps (allpassState[0][stage], numChannels == 2 ? allpassState[1][stage] : 0.0f, 0.0f, 0.0f);

    const auto step = [&states] (__m128 g, __m128 u) {
        for (auto& state : states)
        {
            const auto y = _mm_add_ps (_mm_mul_ps (g, u), state);
            state = _mm_sub_ps (u, _mm_mul_ps (g, y));
            u = y;
        }
        return u;
    };

    for (int i = 0; i < n; ++i)
        storePair (outputs + 2 * i, k.phaser[i] > phaserEnabledAbove ? step (loadPair (coefficients + 2 * i), loadPair (inputs + 2 * i))
                                                                     : loadPair (inputs + 2 * i));

    for (size_t stage = 0; stage < numAllpassStages; ++stage)
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, states[stage]);
        for (size_t c = 0; c < numChannels; ++c)
            allpassState[c][stage] = lanes[c];
    }

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto phaser = k.phaser[i];
            const auto input = inputs[2 * i + c];
            const auto mixed = outputs[2 * i + c] * (phaser * 0.5f) + input * (1.0f - phaser * 0.5f);
            wet[c][i] = phaser > phaserEnabledAbove ? mixed : input;
        }
    }
#else
    // The channels interleave so that the processor works on two independent chains at once.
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
#endif
}
