#pragma once

// JUCE 7.0.5's LV2 client hands on the host's time:beat as the play head's quarter-note position,
// but LV2 counts beats in the time signature's beat unit (eighths in 6/8). This takes the position
// back to quarter notes. It also keeps the host's position for one run only (hosts send
// time:Position when the transport changes, not every run), so the runs between show no tempo
// and no position; a pedal's clock then runs on at the last tempo it was given. Goes when JUCE's
// client converts the beat and keeps the last position.

#include <juce_audio_processors/juce_audio_processors.h>

/** The song position in quarter notes of an LV2 host's running beat count. */
inline double quartersFromLv2Beats (double beats, const juce::Optional<juce::AudioPlayHead::TimeSignature>& signature) noexcept
{
    if (! signature.hasValue() || signature->denominator <= 0)
        return beats;

    return beats * 4.0 / static_cast<double> (signature->denominator);
}
