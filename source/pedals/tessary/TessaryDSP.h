#pragma once

#include "framework/dsp/PedalDSP.h"
#include "pedals/tessary/DelayLine.h"
#include "pedals/tessary/StepPatternGenerator.h"

#include <array>

/** The step-sequenced modulation engine: a clock driven by `rate` walks through 1 to 16 steps, and
    each channel's smoothed step level drives a short modulated delay, a four-stage allpass phaser
    and a tremolo, scaled by `depth` and blended by `mix` with a time-aligned dry path.

    Parameter indices: 0 steps (choice 0..4), 1 rate, 2 depth, 3 pattern, 4 mix (0..1),
    5 mode (0 "Binary", 1 "Analytical", 2 "Difference"), 6 active (stored, unused).
    Channels 0 and 1 follow pattern tables 0 and 1; further channels pass unchanged. */
class TessaryDSP : public PedalDSP
{
public:
    static constexpr int numParameters = 7;
    static constexpr int maxChannels = 2;
    static constexpr int numAllpassStages = 4;

    TessaryDSP();
    ~TessaryDSP() override;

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
    int getDelayLineLength() const noexcept { return inputHistory[0].getLength(); }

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

    // Blocks are rendered in chunks: first the control values of every sample (step clock,
    // levels, smoothers), then the per-sample delay times and phaser coefficients, then the audio
    // of both channels together. Each stage repeats exactly the arithmetic of the sample-by-sample
    // algorithm; splitting them only lets the processor overlap independent work.
    static constexpr int chunkSize = 64;

    struct ChunkControls
    {
        float level[maxChannels][chunkSize];
        float mix[chunkSize], depth[chunkSize], tremolo[chunkSize], phaser[chunkSize], delayScale[chunkSize];
        float dryDelaySamples[chunkSize];
        float wetDelaySamples[maxChannels][chunkSize];
        float allpassCoefficient[maxChannels][chunkSize];
        bool phaserOff = false;   // the phaser amount stays at or below its threshold all chunk
        bool wetIsDry = false;    // no delay modulation all chunk: the wet path reads the dry point
    };

    template <bool oscillator>
    void renderChunks (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings) noexcept;

    template <bool oscillator>
    void runControls (ChunkControls& controls, int numSamples, const BlockSettings& settings) noexcept;

    void computeDelaysAndCoefficients (ChunkControls& controls, int numSamples, int numChannels) noexcept;

    template <int numChannels>
    void runVoice (float* const* channels, int offset, int numSamples, const ChunkControls& controls) noexcept;

    template <int numChannels>
    void runPhaser (float (&wet)[maxChannels][chunkSize], int numSamples, const ChunkControls& controls) noexcept;

    void applyBlockSettings (const BlockSettings& settings) noexcept;

    StepPatternGenerator patterns;   // the two machines, the two tabulators and the two tables
    double sampleRate = 44100.0;

    // The wet and dry paths write the same input at the same moments, so each channel keeps one
    // history and reads it at the two delays.
    std::array<DelayLine, maxChannels> inputHistory;
    std::array<std::array<float, numAllpassStages>, maxChannels> allpassState {};
    std::array<float, maxChannels> lastCornerExponent {};   // the phaser coefficient is recomputed
    std::array<float, maxChannels> lastCoefficient {};      // only when its input changes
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
