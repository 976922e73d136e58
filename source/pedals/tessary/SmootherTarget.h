#pragma once

// The voicing's smoothers keep gliding when a target comes back approximately equal (a float's
// round trip through a host): SmoothedValue::setTargetValue compares targets exactly, and a new
// ramp would restart the glide.

#include <juce_audio_basics/juce_audio_basics.h>

/** Sets a new target unless it is approximately the present one. */
template <typename Smoother>
void setTargetUnlessApproximatelyEqual (Smoother& smoother, float target)
{
    if (! juce::approximatelyEqual (target, smoother.getTargetValue()))
        smoother.setTargetValue (target);
}
