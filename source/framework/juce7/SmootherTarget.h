#pragma once

// JUCE 7.0.5's SmoothedValue::setTargetValue compares the new target with the old one exactly, so a
// value that comes back approximately equal (a float round trip through a host) restarts the ramp.
// Goes when JUCE's SmoothedValue compares targets approximately itself.

#include <juce_audio_basics/juce_audio_basics.h>

/** Sets a new target unless it is approximately the present one. */
template <typename Smoother>
void setTargetUnlessApproximatelyEqual (Smoother& smoother, float target)
{
    if (! juce::approximatelyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}
