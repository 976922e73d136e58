#pragma once

#include "pedals/tessary/DelayLine.h"
#include "pedals/tessary/TessaryVoiceBase.h"

#include <array>

/** The step-sequenced modulation engine: a clock driven by `rate` walks through 1 to 16 steps, and
    each channel's smoothed step level drives a short modulated delay, a four-stage allpass phaser
    and a tremolo, scaled by `depth` and blended by `mix` with a time-aligned dry path. This is the
    shipped rendering, in chunks; the parameters, the sequencer's state and the once-per-block work
    are TessaryVoiceBase's. */
class TessaryDSP : public TessaryVoiceBase
{
public:
    void prepare (double sampleRate) override;

private:
    void render (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings, bool oscillator) noexcept override;

    // Blocks are rendered in chunks: first the control values of every sample (step clock,
    // levels, smoothers), then the per-sample delay times and phaser coefficients, then the audio
    // of both channels together. Each stage repeats exactly the arithmetic of the sample-by-sample
    // algorithm; splitting them only lets the processor overlap independent work.
    static constexpr int chunkSize = DelayLine::longestBlock;

    struct ChunkControls
    {
        float level[maxChannels][chunkSize];
        float mix[chunkSize], depth[chunkSize], tremolo[chunkSize], phaser[chunkSize], delayScale[chunkSize];
        float dryDelaySamples[chunkSize];
        float wetDelaySamples[maxChannels][chunkSize];
        float allpassCoefficient[maxChannels][chunkSize];
        bool phaserOff = false; // the phaser amount stays at or below its threshold all chunk
        bool wetIsDry = false;  // no delay modulation all chunk: the wet path reads the dry point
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

    // The wet and dry paths write the same input at the same moments, so each channel keeps one
    // history and reads it at the two delays.
    std::array<DelayLine, maxChannels> inputHistory;
    std::array<float, maxChannels> lastCornerExponent {}; // the phaser coefficient is recomputed
    std::array<float, maxChannels> lastCoefficient {};    // only when its input changes
};
