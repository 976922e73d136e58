#include "pedals/tessary/TessaryVoiceBase.h"

#include <algorithm>
#include <cmath>

void TessaryVoiceBase::setParameter (int index, float value)
{
    // A value that is not a number would stall the step clock for good; the last one stays.
    if (static_cast<unsigned> (index) < static_cast<unsigned> (numParameters) && std::isfinite (value))
        parameterValues[static_cast<size_t> (index)] = value;
}

void TessaryVoiceBase::generatePattern (int mode, int steps, float patternValue, bool restart)
{
    patterns.generate (mode, steps, patternValue, restart);
}

TessaryVoiceBase::BlockSettings TessaryVoiceBase::computeBlockSettings() const noexcept
{
    return tessaryVoicing::computeBlockSettings (parameterValues, sampleRate, *functions);
}

int TessaryVoiceBase::resetVoice (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (auto& channel : allpassState)
        channel.fill (0.0f);

    smoothers.reset (sampleRate);

    stepIndex = 0;
    stepPhase = 0.0f;
    lfoPhase = 0.0f;
    level = { 0.5f, 0.5f };
    activePattern = {};
    firstBlock = true;

    delayLineLength = tessaryVoicing::delayLinePadding + static_cast<int> (std::floor (tessaryVoicing::delayLineSeconds * sampleRate));
    return delayLineLength;
}

void TessaryVoiceBase::process (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = std::min (buffer.getNumChannels(), maxChannels);

    if (numChannels == 0 || buffer.getNumSamples() == 0)
        return;

    const auto s = computeBlockSettings();

    // Other tables when the block asks for them, and the smoothers' targets.
    if (activePattern.update (s))
    {
        stepIndex = std::min (stepIndex, s.steps - 1);
        generatePattern (s.mode, s.steps, s.patternValue, true);
    }

    smoothers.setTargets (s, firstBlock);
    firstBlock = false;

    render (buffer, numChannels, s, s.steps == 1);
}
