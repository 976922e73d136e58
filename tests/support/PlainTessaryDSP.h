#pragma once

#include "framework/dsp/PedalDSP.h"
#include "pedals/tessary/StepPatternGenerator.h"

#include <algorithm>
#include <array>
#include <vector>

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

    int getLength() const noexcept { return length; }

    /** Reads the line @p delaySamples (4 to length - 3) back, then stores @p input. */
    float readThenWrite (float delaySamples, float input) noexcept
    {
        const float* samples = storage.data();

        // Longer delays than the line allows (and NaN) read at its limit, never outside it.
        const auto limit = std::max (4.0f, static_cast<float> (length - 68));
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

    Parameter indices: 0 steps (choice 0..4), 1 rate, 2 depth, 3 pattern, 4 mix (0..1),
    5 mode (0 "Binary", 1 "Analytical", 2 "Difference"), 6 active (stored, unused).
    Channels 0 and 1 follow pattern tables 0 and 1; further channels pass unchanged. */
class PlainTessaryDSP : public PedalDSP
{
public:
    static constexpr int numParameters = 7;
    static constexpr int maxChannels = 2;
    static constexpr int numAllpassStages = 4;

    PlainTessaryDSP();
    ~PlainTessaryDSP() override;

    void prepare (double sampleRate) override;
    void setParameter (int index, float value) override;
    void process (juce::AudioBuffer<float>& buffer) override;

    /** Fills both pattern tables for the settings; restart matters only for "Difference". */
    void generatePattern (int mode, int steps, float patternValue, bool restart);

    /** Read-only views for tests and tools. */
    int getStepIndex() const noexcept { return stepIndex; }
    float getStepPhase() const noexcept { return stepPhase; }
    float getLevel (int channel) const noexcept { return level[static_cast<size_t> (channel)]; }
    float getPatternLevel (int table, int step) const noexcept { return patterns.level (table, step); }
    int getDelayLineLength() const noexcept { return wetDelay[0].getLength(); }

    /** The values derived once per block from the stored parameters. */
    struct BlockSettings
    {
        int mode = 0;
        int steps = 1;
        float patternValue = 0.0f;
        int patternIndex = 0;
        float rateHz = 0.0f;
        float smoothingSeconds = 0.0f;
        float levelCoefficient = 0.0f;
        float mix = 0.0f;
        float shapedDepth = 0.0f;
        float tremoloAmount = 0.0f;
        float phaserAmount = 0.0f;
        float delayScale = 0.0f;
        float dryDelaySamples = 0.0f;
    };

    /** What the next block would use, given the stored parameters and sample rate. */
    BlockSettings computeBlockSettings() const noexcept;

private:
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    template <bool oscillator>
    void renderSamples (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings) noexcept;

    void applyBlockSettings (const BlockSettings& settings) noexcept;

    StepPatternGenerator patterns;   // the two machines, the two tabulators and the two tables
    double sampleRate = 44100.0;
    std::array<PlainDelayLine, maxChannels> wetDelay;
    std::array<PlainDelayLine, maxChannels> dryDelay;
    std::array<std::array<float, numAllpassStages>, maxChannels> allpassState {};
    int stepIndex = 0;
    float stepPhase = 0.0f;    // position within the current step, 0 to below 1
    float lfoPhase = 0.0f;     // phase of the one-step oscillator, 0 to below 1
    std::array<float, maxChannels> level { 0.5f, 0.5f };
    int activeMode = -1;       // -1: no pattern generated yet
    int activeSteps = -1;
    int activePatternIndex = -1;
    Smoother mixSmoothed, depthSmoothed, tremoloSmoothed, phaserSmoothed, delayScaleSmoothed, dryDelaySmoothed;
    std::array<float, numParameters> parameterValues { 2.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f };
    bool firstBlock = true;
};
