#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary knob drawn from its own photograph: the square of the skin around the knob, turned
    to the slider's position and clipped to a circle. Mouse handling, the value bubble and the
    value range are those of JUCE's slider. */
class KnobSprite : public juce::Slider
{
public:
    /** picture: the knob's square of the skin (a sub-image sharing the skin's pixels).
        sweep: degrees turned from the range's minimum to its maximum.
        offset: degrees at the middle of the range; positive turns clockwise. */
    KnobSprite (juce::Image picture, float sweep, float offset);
    ~KnobSprite() override;

    void paint (juce::Graphics& g) override;

private:
    juce::Image knobImage;
    float sweepDegrees;
    float offsetDegrees;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSprite)
};
