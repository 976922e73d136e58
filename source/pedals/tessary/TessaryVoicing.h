#pragma once

#include "pedals/tessary/TessaryParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/** What every rendering of the Tessary voice shares: the voicing constants, the voicing of each
    mode, and the values derived once per block from the parameters. The shipped engine and its
    plain sample-by-sample reference differ only in how they schedule the per-sample work. */
namespace tessaryVoicing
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
constexpr float delaySwingSeconds = 0.004f; // wet delay swing per unit of depth and level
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

    // The tempo-synced clock: a step is a note value, and the step rate follows the tempo.
    bool synced = false;
    int noteValueIndex = 0;         // into tessaryNoteValues
    double stepsPerQuarter = 0.0;   // of the note value
    double quartersPerSample = 0.0; // at the block's tempo
};

/** The tempo the synced clock runs at when the host gives none, in quarter notes per minute. */
constexpr double defaultTempoBpm = 120.0;

/** The tempi the synced clock follows; a host's tempo outside is taken at the nearer end. */
constexpr double lowestTempoBpm = 1.0;
constexpr double highestTempoBpm = 1000.0;

/** The elementary functions the voice's formulas call, as one set. The voice uses its own,
    correctly rounded ones (TessaryMath.h), so that it sounds the same on every platform; a
    yardstick can run the very same formulas on the C library's. */
struct ElementaryFunctions
{
    using Function = float (*) (float) noexcept;

    Function pow60;    // 60^x, the step rate
    Function pow1p3;   // d^1.3f, the depth's shape
    Function exp;      // the level glide's coefficient
    Function exp2;     // the phaser's corner
    Function tan;      // the phaser's coefficient
    Function sin, cos; // the one-step oscillator
};

/** The voice's own functions. */
extern const ElementaryFunctions ownFunctions;

/** What a block uses, given the stored raw parameter values (by index), the sample rate and the
    tempo (used only while synced). */
BlockSettings computeBlockSettings (const std::array<float, numTessaryParameters>& values, double sampleRate,
                                    const ElementaryFunctions& functions = ownFunctions,
                                    double tempoBpm = defaultTempoBpm) noexcept;

/** The pattern the tables were last generated for. */
struct ActivePattern
{
    int mode = -1, steps = -1, patternIndex = -1; // -1: none generated yet

    /** Whether the block's settings ask for other tables; remembers them when they do. */
    bool update (const BlockSettings& settings) noexcept
    {
        if (settings.mode == mode && settings.steps == steps && settings.patternIndex == patternIndex)
            return false;

        mode = settings.mode;
        steps = settings.steps;
        patternIndex = settings.patternIndex;
        return true;
    }
};

/** The six voice smoothers, which glide to each block's values over 30 ms. */
struct VoiceSmoothers
{
    using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    Smoother mix, depth, tremolo, phaser, delayScale, dryDelay;

    void reset (double sampleRate);

    /** Sets the block's targets: at once on the first block after reset, otherwise as a ramp,
        which a target approximately equal to the present one does not restart. */
    void setTargets (const BlockSettings& settings, bool firstBlock);
};
} // namespace tessaryVoicing
