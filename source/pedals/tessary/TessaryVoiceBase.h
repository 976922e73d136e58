#pragma once

#include "framework/dsp/PedalDSP.h"
#include "pedals/tessary/StepPatternGenerator.h"
#include "pedals/tessary/TessaryParameters.h"
#include "pedals/tessary/TessaryVoicing.h"

#include <array>
#include <cstdint>

/** What every rendering of the Tessary voice keeps and does alike: the stored parameters, the
    step sequencer's state, the pattern tables, the voice smoothers and the allpass states, and the
    once-per-block work. A rendering adds its delay lines and its per-sample loop.

    Parameters by the indices of TessaryParameter: steps (choice 0..4), rate, depth, pattern, mix
    (0..1), mode (0 "Binary", 1 "Analytical", 2 "Difference"), active (stored, unused), sync (on:
    the step clock follows the host's tempo and song position, a step lasting the note value
    that rate picks).
    Channels 0 and 1 follow pattern tables 0 and 1; further channels pass unchanged. */
class TessaryVoiceBase : public PedalDSP
{
public:
    static constexpr int numParameters = numTessaryParameters;
    static constexpr int maxChannels = 2;
    static constexpr int numAllpassStages = 4;

    using BlockSettings = tessaryVoicing::BlockSettings;

    void setParameter (int index, float value) override;

    /** Stored for the next block; only the synced clock reads it. A block without a tempo runs at
        the last tempo the host gave (120 bpm before any). */
    void setTransport (const PedalTransport& newTransport) noexcept override;

    /** Does the once-per-block work, then has the rendering process the block in place. */
    void process (juce::AudioBuffer<float>& buffer) final;

    /** What the step lights show after the last block: the two tables' levels over the steps
        and the step that plays; with one step, one cycle of the oscillator's levels at
        oscillatorLights points, the point of its phase marked. */
    bool describeSteps (StepDisplayFrame& frame) const noexcept override;

    static constexpr int oscillatorLights = 16;

    /** Fills both pattern tables for the settings; restart matters only for "Difference". */
    void generatePattern (int mode, int steps, float patternValue, bool restart);

    /** What the next block would use, given the stored parameters and sample rate. */
    BlockSettings computeBlockSettings() const noexcept;

    /** Read-only views for tests and tools. */
    float getParameter (int index) const noexcept { return parameterValues[static_cast<size_t> (index)]; }
    int getStepIndex() const noexcept { return stepIndex; }
    float getStepPhase() const noexcept { return stepPhase; }
    float getLevel (int channel) const noexcept { return level[static_cast<size_t> (channel)]; }
    float getPatternLevel (int table, int step) const noexcept { return patterns.level (table, step); }
    float getOscillatorPhase() const noexcept { return lfoPhase; }
    /** Where the synced clock stands after the last block, in quarter notes from the song start. */
    double getSyncedPosition() const noexcept { return syncedPosition; }
    int getDelayLineLength() const noexcept { return delayLineLength; }

protected:
    /** Processes channels 0 to numChannels - 1 (1 or 2) of a block that is not empty; with one
        step, the levels follow the one-step oscillator instead of the pattern tables. */
    virtual void render (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings,
                         bool oscillator) noexcept = 0;

    /** Moves on to the next step once the step phase has reached 1; at the end of the last step
        a "Difference" pattern moves on to the next stretch of its sequences. */
    void beginNextStep (const BlockSettings& s) noexcept
    {
        ++stepIndex;
        stepPhase -= 1.0f;

        if (stepIndex >= s.steps)
        {
            stepIndex = 0;
            if (s.mode == 2)
            {
                generatePattern (2, s.steps, s.patternValue, false);
                ++tablePass;
            }
        }
    }

    /** The synced clock's position of the block's next sample, in steps (or oscillator cycles)
        from the song start: the block's start position and tempo, sample by sample. */
    double nextSyncedSteps() noexcept { return syncedStepsAt (syncedBlock.nextSample++); }

    /** The synced position of sample @p index of the block, in steps. A sample that the song
        puts on a step's edge (as whole tempi and rates do) counts as the new step's, however the
        host's position and the arithmetic round: the position is taken a hair (10^-9 step)
        later, so that every rendering of one song changes step at the same sample. */
    double syncedStepsAt (std::int64_t index) const noexcept
    {
        constexpr double edgeAllowance = 1.0e-9;
        const auto i = static_cast<double> (index);
        return (syncedBlock.startQuarters + i * syncedBlock.quartersPerSample) * syncedBlock.stepsPerQuarter + edgeAllowance;
    }

    /** The synced step clock at the block's next sample. Returns true when a new step begins. */
    bool advanceSyncedStepClock (const BlockSettings& s) noexcept
    {
        if (nextSyncedSteps() < syncedBlock.stepStart + 1.0)
            return false;

        syncedBlock.stepStart += 1.0;
        beginNextStep (s);
        return true;
    }

    /** The synced one-step oscillator's phase at the block's next sample, 0 to below 1. */
    float advanceSyncedOscillator() noexcept
    {
        const auto cycles = nextSyncedSteps();

        if (cycles >= syncedBlock.stepStart + 1.0)
            syncedBlock.stepStart += 1.0;

        lfoPhase = static_cast<float> (cycles - syncedBlock.stepStart);
        return lfoPhase;
    }

    /** Places the synced clock at the block's start: the step and "Difference" pass of the song
        position (or of where the clock ran on to while stopped). */
    void startSyncedBlock (const BlockSettings& s, bool settingsChanged) noexcept;

    /** Leaves the synced clock at the block's last sample and moves its position past the block. */
    void finishSyncedBlock (const BlockSettings& s, int numSamples) noexcept;

    /** Starts afresh at a sample rate: sequencer, smoothers and allpass states. Sets and returns
        the length the delay lines need. */
    int resetVoice (double newSampleRate);

    StepPatternGenerator patterns; // the two tables, and where the "Difference" sequences stand
    double sampleRate = 44100.0;
    int delayLineLength = 0;
    std::array<std::array<float, numAllpassStages>, maxChannels> allpassState {};
    int stepIndex = 0;
    float stepPhase = 0.0f; // position within the current step, 0 to below 1
    float lfoPhase = 0.0f;  // phase of the one-step oscillator, 0 to below 1
    std::array<float, maxChannels> level { 0.5f, 0.5f };
    tessaryVoicing::ActivePattern activePattern;
    tessaryVoicing::VoiceSmoothers smoothers;
    std::array<float, numParameters> parameterValues = tessaryDefaultValues();
    bool firstBlock = true;
    int playedSteps = 0, playedMode = 0; // the last block's, for the step lights; 0 steps: none yet

    // The synced clock. Its position is the host's while the host plays and gives one; otherwise
    // it runs on from where it is, at the host's tempo.
    PedalTransport transport;
    double hostTempoBpm = tessaryVoicing::defaultTempoBpm; // the last tempo the host gave
    double syncedPosition = 0.0;                           // quarter notes from the song start, at the next block's start

    struct SyncedBlock
    {
        double startQuarters = 0.0;
        double quartersPerSample = 0.0;
        double stepsPerQuarter = 0.0;
        double stepStart = 0.0; // in steps from the song start: where the current step began
        std::int64_t nextSample = 0;
    } syncedBlock;

    // The "Difference" pass the tables hold, when they were made for the synced clock.
    bool tablesFollowPass = false;
    std::int64_t tablePass = 0;

    const tessaryVoicing::ElementaryFunctions* functions = &tessaryVoicing::ownFunctions;
};
