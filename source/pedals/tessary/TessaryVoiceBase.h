#pragma once

#include "framework/dsp/PedalDSP.h"
#include "pedals/tessary/StepPatternGenerator.h"
#include "pedals/tessary/TessaryParameters.h"
#include "pedals/tessary/TessaryVoicing.h"

#include <array>

/** What every rendering of the Tessary voice keeps and does alike: the stored parameters, the
    step sequencer's state, the pattern tables, the voice smoothers and the allpass states, and the
    once-per-block work. A rendering adds its delay lines and its per-sample loop.

    Parameters by the indices of TessaryParameter: steps (choice 0..4), rate, depth, pattern, mix
    (0..1), mode (0 "Binary", 1 "Analytical", 2 "Difference"), active (stored, unused).
    Channels 0 and 1 follow pattern tables 0 and 1; further channels pass unchanged. */
class TessaryVoiceBase : public PedalDSP
{
public:
    static constexpr int numParameters = numTessaryParameters;
    static constexpr int maxChannels = 2;
    static constexpr int numAllpassStages = 4;

    using BlockSettings = tessaryVoicing::BlockSettings;

    void setParameter (int index, float value) override;

    /** Does the once-per-block work, then has the rendering process the block in place. */
    void process (juce::AudioBuffer<float>& buffer) final;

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
    int getDelayLineLength() const noexcept { return delayLineLength; }

protected:
    /** Processes channels 0 to numChannels - 1 (1 or 2) of a block that is not empty; with one
        step, the levels follow the one-step oscillator instead of the pattern tables. */
    virtual void render (juce::AudioBuffer<float>& buffer, int numChannels, const BlockSettings& settings,
                         bool oscillator) noexcept = 0;

    /** Moves the step clock on by one sample of `increment` steps. Returns true when a new step
        begins. */
    bool advanceStepClock (float increment, const BlockSettings& s) noexcept
    {
        stepPhase += increment;

        if (stepPhase < 1.0f)
            return false;

        beginNextStep (s);
        return true;
    }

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
                generatePattern (2, s.steps, s.patternValue, false);
        }
    }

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
    const tessaryVoicing::ElementaryFunctions* functions = &tessaryVoicing::ownFunctions;
};
