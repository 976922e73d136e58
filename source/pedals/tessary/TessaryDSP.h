#pragma once

#include "pedals/tessary/DelayLine.h"
#include "pedals/tessary/TessaryVoiceBase.h"

#include <array>

// Beyond the baseline, the renderer is compiled for two wider instruction sets of x86-64, and a
// new engine uses the widest one the processor runs.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #define TESSARY_WIDE_RENDERERS 1
 #define TESSARY_TARGET(isa) __attribute__ ((target (isa)))
#else
 #define TESSARY_WIDE_RENDERERS 0
#endif

/** The step-sequenced modulation engine: a clock driven by `rate` walks through 1 to 16 steps, and
    each channel's smoothed step level drives a short modulated delay, a four-stage allpass phaser
    and a tremolo, scaled by `depth` and blended by `mix` with a time-aligned dry path. This is the
    shipped rendering, in chunks; the parameters, the sequencer's state and the once-per-block work
    are TessaryVoiceBase's. */
class TessaryDSP : public TessaryVoiceBase
{
public:
    /** What the renderer may use of the processor: x86-64's baseline (SSE2), its level 3 (AVX2,
        FMA) or its level 4 (AVX-512). Every one renders exactly the same samples, as each does
        the same single- and double-precision operations, only more of them at once. */
    enum class InstructionSet
    {
        baseline,
        avx2,
        avx512
    };

    TessaryDSP() noexcept;

    void prepare (double sampleRate) override;

    /** Whether this build and this processor can render with @p set. */
    static bool supports (InstructionSet set) noexcept;

    /** Renders with @p set from now on, if supported (for tests and benchmarks); returns whether it
        does. */
    bool useInstructionSet (InstructionSet set) noexcept;

    InstructionSet getInstructionSet() const noexcept { return instructionSet; }

private:
    void render (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings, bool oscillator) noexcept override;

    // The whole chunk pipeline, inlined into one function per instruction set.
    void renderBaseline (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings, bool oscillator) noexcept;
#if TESSARY_WIDE_RENDERERS
    TESSARY_TARGET ("arch=x86-64-v3")
    void renderAvx2 (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings, bool oscillator) noexcept;
    TESSARY_TARGET ("arch=x86-64-v4")
    void renderAvx512 (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings, bool oscillator) noexcept;
#endif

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
    InstructionSet instructionSet = InstructionSet::baseline;
};
