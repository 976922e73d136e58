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

namespace
{
// Positions beyond this many quarter notes from the song start (about 5 x 10^5 years at 120 bpm)
// are taken at that bound, so that step numbers stay exact integers in a double.
constexpr double furthestPositionQuarters = 1.0e12;

std::int64_t floorDivide (std::int64_t a, std::int64_t b) noexcept
{
    const auto quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}
} // namespace

void TessaryVoiceBase::setTransport (const PedalTransport& newTransport) noexcept
{
    transport = newTransport;

    if (transport.hasTempo && std::isfinite (transport.tempoBpm))
        hostTempoBpm = std::clamp (transport.tempoBpm, tessaryVoicing::lowestTempoBpm, tessaryVoicing::highestTempoBpm);
}

TessaryVoiceBase::BlockSettings TessaryVoiceBase::computeBlockSettings() const noexcept
{
    return tessaryVoicing::computeBlockSettings (parameterValues, sampleRate, *functions, hostTempoBpm);
}

void TessaryVoiceBase::startSyncedBlock (const BlockSettings& s, bool settingsChanged) noexcept
{
    if (transport.isPlaying && transport.hasPosition && std::isfinite (transport.positionQuarters))
        syncedPosition = transport.positionQuarters;

    syncedPosition = std::clamp (syncedPosition, -furthestPositionQuarters, furthestPositionQuarters);

    syncedBlock.startQuarters = syncedPosition;
    syncedBlock.quartersPerSample = s.quartersPerSample;
    syncedBlock.stepsPerQuarter = s.stepsPerQuarter;
    syncedBlock.nextSample = 0;

    const auto steps = std::floor (syncedStepsAt (0));
    syncedBlock.stepStart = steps;

    if (s.steps == 1)
    {
        if (settingsChanged)
            generatePattern (s.mode, s.steps, s.patternValue, true);
        return;
    }

    const auto stepNumber = static_cast<std::int64_t> (steps);
    stepIndex = static_cast<int> (stepNumber - floorDivide (stepNumber, s.steps) * s.steps);
    const auto pass = floorDivide (stepNumber, s.steps);

    if (s.mode == 2)
    {
        // The tables of the pass at the position, computed directly unless the clock has just
        // played its way into it.
        if (settingsChanged || ! tablesFollowPass || tablePass != pass)
        {
            patterns.generateDifferencePass (s.steps, s.patternValue, pass);
            tablesFollowPass = true;
            tablePass = pass;
        }
    }
    else if (settingsChanged)
    {
        generatePattern (s.mode, s.steps, s.patternValue, true);
    }
}

void TessaryVoiceBase::finishSyncedBlock (const BlockSettings& s, int numSamples) noexcept
{
    const auto last = syncedStepsAt (numSamples - 1);
    const auto phase = static_cast<float> (last - syncedBlock.stepStart);

    if (s.steps == 1)
        lfoPhase = phase;
    else
        stepPhase = phase;

    syncedPosition = syncedBlock.startQuarters + static_cast<double> (numSamples) * syncedBlock.quartersPerSample;
}

namespace
{
using OscillatorCycle = std::array<std::array<float, TessaryVoiceBase::oscillatorLights>, 2>;

/** The oscillator's levels at the middle of each light's stretch of its cycle, left and right,
    made once when the program starts rather than on the audio thread. */
OscillatorCycle oscillatorCycle (bool square)
{
    OscillatorCycle cycle {};
    for (size_t i = 0; i < cycle[0].size(); ++i)
    {
        const auto theta = (static_cast<double> (i) + 0.5) / TessaryVoiceBase::oscillatorLights * 2.0 * 3.14159265358979323846;
        const auto sine = static_cast<float> (std::sin (theta)), cosine = static_cast<float> (std::cos (theta));
        cycle[0][i] = square ? (sine > 0.0f ? 1.0f : 0.0f) : 0.5f + 0.5f * sine;
        cycle[1][i] = square ? (sine > 0.0f ? 1.0f : 0.0f) : 0.5f + 0.5f * cosine;
    }
    return cycle;
}

const OscillatorCycle oscillatorSquare = oscillatorCycle (true);
const OscillatorCycle oscillatorWave = oscillatorCycle (false);
} // namespace

bool TessaryVoiceBase::describeSteps (StepDisplayFrame& frame) const noexcept
{
    if (playedSteps <= 0)
        return false;

    frame.numSteps = playedSteps;
    frame.pass = tablePass;

    if (playedSteps == 1)
    {
        // The oscillator's levels as the voice computes its targets: a square in "Binary", else
        // a sine on the left and a cosine (a quarter cycle ahead) on the right.
        frame.numLights = oscillatorLights;
        frame.currentLight = std::clamp (static_cast<int> (lfoPhase * static_cast<float> (oscillatorLights)), 0, oscillatorLights - 1);

        const auto& cycle = playedMode == 0 ? oscillatorSquare : oscillatorWave;
        std::copy (cycle[0].begin(), cycle[0].end(), frame.levels[0].begin());
        std::copy (cycle[1].begin(), cycle[1].end(), frame.levels[1].begin());
        return true;
    }

    frame.numLights = std::min (playedSteps, StepDisplayFrame::maxLights);
    frame.currentLight = stepIndex;

    for (int step = 0; step < frame.numLights; ++step)
        for (int table = 0; table < maxChannels; ++table)
            frame.levels[static_cast<size_t> (table)][static_cast<size_t> (step)] = patterns.level (table, step);

    return true;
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
    playedSteps = 0;
    syncedPosition = 0.0;
    tablesFollowPass = false;

    delayLineLength = tessaryVoicing::delayLinePadding + static_cast<int> (std::floor (tessaryVoicing::delayLineSeconds * sampleRate));
    return delayLineLength;
}

void TessaryVoiceBase::process (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = std::min (buffer.getNumChannels(), maxChannels);

    if (numChannels == 0 || buffer.getNumSamples() == 0)
        return;

    const auto s = computeBlockSettings();

    // Other tables when the block asks for them, and the smoothers' targets. The free clock
    // starts a "Difference" sequence again; the synced one takes the pass at its position.
    const auto settingsChanged = activePattern.update (s);

    if (s.synced)
    {
        startSyncedBlock (s, settingsChanged);
    }
    else if (settingsChanged)
    {
        stepIndex = std::min (stepIndex, s.steps - 1);
        generatePattern (s.mode, s.steps, s.patternValue, true);
        tablesFollowPass = false;
    }

    smoothers.setTargets (s, firstBlock);
    firstBlock = false;

    render (buffer, numChannels, s, s.steps == 1);
    playedSteps = s.steps;
    playedMode = s.mode;

    if (s.synced)
        finishSyncedBlock (s, buffer.getNumSamples());
}
