/*
 * Derives the values a block is rendered with from the raw parameters, then glides those that
 * would otherwise jump between blocks. computeBlockSettings works from its arguments alone, and
 * its result supplies the targets for VoiceSmoothers::setTargets. The smoothers need reset()
 * first, which fixes their ramp length for the sample rate.
 */
#include "pedals/tessary/TessaryVoicing.h"

#include "framework/descriptor/SwitchThreshold.h"

#include "pedals/tessary/SmootherTarget.h"
#include "pedals/tessary/StepPatternGenerator.h"
#include "pedals/tessary/TessaryMath.h"
#include "pedals/tessary/TessaryNoteValues.h"

#include <algorithm>
#include <cmath>

namespace tessaryVoicing
{
// The entries follow the struct's member order; they share one type, so swapping two would still
// compile but change the sound.
const ElementaryFunctions ownFunctions {
    tessaryMath::pow60,
    tessaryMath::pow1p3,
    tessaryMath::exp,
    static_cast<ElementaryFunctions::Function> (tessaryMath::exp2),
    static_cast<ElementaryFunctions::Function> (tessaryMath::tan),
    tessaryMath::sin,
    tessaryMath::cos,
};

BlockSettings computeBlockSettings (const std::array<float, numTessaryParameters>& values, double sampleRate,
                                    const ElementaryFunctions& functions, double tempoBpm) noexcept
{
    const auto value = [&values] (TessaryParameter parameter) { return values[static_cast<size_t> (indexOf (parameter))]; };

    BlockSettings s;
    s.mode = std::clamp (juce::roundToInt (value (TessaryParameter::mode)), 0, 2);
    s.steps = 1 << std::clamp (juce::roundToInt (value (TessaryParameter::steps)), 0, 4);

    const auto pattern = value (TessaryParameter::pattern);
    s.patternValue = pattern < 0.0f ? 0.0f : std::min (pattern, 1.0f);
    // ActivePattern compares this index, not patternValue, so turning the knob within one index
    // does not regenerate the tables.
    s.patternIndex = pattern < 0.0f ? 0 : StepPatternGenerator::patternIndexFor (s.patternValue);

    // Steps per second: 0.4 Hz at 0, 3.0984 Hz at 0.5, 24 Hz at 1; synced, the note value's
    // steps at the tempo.
    s.synced = isSwitchOn (value (TessaryParameter::sync));

    if (s.synced)
    {
        s.noteValueIndex = tessaryNoteValueIndexFor (value (TessaryParameter::rate));
        s.stepsPerQuarter = tessaryStepsPerQuarter (s.noteValueIndex);
        // At 120 bpm and 48 kHz this is 120 / 2,880,000, or one quarter note in 24,000 samples.
        s.quartersPerSample = tempoBpm / (60.0 * sampleRate);
        s.rateHz = static_cast<float> (s.stepsPerQuarter * tempoBpm / 60.0);
    }
    else
    {
        s.rateHz = 0.4f * functions.pow60 (value (TessaryParameter::rate));
    }

    // The level glides over a fifth (Analytical) or 35 % (Difference) of a step, at least 4 ms.
    s.smoothingSeconds = s.mode == 0   ? 0.002f
                         : s.mode == 1 ? std::max (0.004f, 0.2f / s.rateHz)
                                       : std::max (0.004f, 0.35f / s.rateHz);
    const auto sampleRateF = static_cast<float> (sampleRate);
    // The coefficient of a one-pole glide with that time constant: Binary's 2 ms at 48 kHz is 96
    // samples, giving 1 - exp(-1/96), about 0.0104.
    s.levelCoefficient = 1.0f - functions.exp (-1.0f / (sampleRateF * s.smoothingSeconds));

    const auto& voicing = modeVoicing[static_cast<size_t> (s.mode)];
    s.mix = value (TessaryParameter::mix);
    // Clamped before the power, since a negative base has no real 1.3th power.
    s.shapedDepth = functions.pow1p3 (std::clamp (value (TessaryParameter::depth), 0.0f, 1.0f));
    s.tremoloAmount = voicing.tremoloAmount;
    s.phaserAmount = voicing.phaserAmount;
    s.delayScale = voicing.delayScale;
    // Matches the wet path's centre delay, so it changes with the mode: at 48 kHz, 19.2 samples in
    // Binary and 79.2 in Analytical.
    s.dryDelaySamples = (voicing.delayScale * centreDelaySeconds + baseDelaySeconds) * sampleRateF;
    return s;
}

void VoiceSmoothers::reset (double sampleRate)
{
    for (auto* smoother : { &mix, &depth, &tremolo, &phaser, &delayScale, &dryDelay })
        smoother->reset (sampleRate, smootherRampSeconds);
}

void VoiceSmoothers::setTargets (const BlockSettings& s, bool firstBlock)
{
    const std::array<std::pair<Smoother*, float>, 6> targets { {
        { &mix, s.mix },
        { &depth, s.shapedDepth },
        { &tremolo, s.tremoloAmount },
        { &phaser, s.phaserAmount },
        { &delayScale, s.delayScale },
        { &dryDelay, s.dryDelaySamples },
    } };

    for (const auto& [smoother, target] : targets)
    {
        // reset() leaves each smoother at its earlier target, so without this jump the first block
        // would glide in from stale values.
        if (firstBlock)
            smoother->setCurrentAndTargetValue (target);
        else
            setTargetUnlessApproximatelyEqual (*smoother, target);
    }
}
} // namespace tessaryVoicing
