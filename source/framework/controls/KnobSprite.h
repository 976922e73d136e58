#pragma once

#include "framework/controls/FocusableControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A rotary knob drawn from its own photograph: the square of the skin around the knob, turned
    to the slider's position and clipped to a circle. Mouse handling, the value bubble and the
    value range are those of JUCE's slider.

    Keys, each press one change gesture as a drag is: Up or Right one step up, Down or Left one
    step down, Page Up or Page Down a tenth of the range, Home and End the ends, Delete or
    Backspace the double-click value. A step is a hundredth of the range, a thousandth with
    Shift; a knob set to move in whole steps moves one interval, and by the page a tenth of the
    range in whole intervals, at least one. A key that leaves the value as it is sends nothing. */
class KnobSprite : public FocusableControl<juce::Slider>
{
public:
    /** picture: the knob's square of the skin (a sub-image sharing the skin's pixels).
        sweep: degrees turned from the range's minimum to its maximum.
        offset: degrees at the middle of the range; positive turns clockwise. */
    KnobSprite (juce::Image picture, float sweep, float offset);
    ~KnobSprite() override;

    void paint (juce::Graphics& g) override;

    /** Whether keys move the knob by its range's interval (a choice) rather than by fractions
        of the range. */
    void setMovesInWholeSteps (bool shouldMoveInWholeSteps) noexcept { movesInWholeSteps = shouldMoveInWholeSteps; }

private:
    bool handleKey (const juce::KeyPress& key) override;

    // The skin draws the focus ring around the knob; the knob itself looks the same either way.
    void focusOfChildComponentChanged (FocusChangeType) override {}

    /** The value key asks for, before the range's interval and ends; false for no key of a knob. */
    bool getValueForKey (const juce::KeyPress& key, double& value);

    juce::Image knobImage;
    float sweepDegrees;
    float offsetDegrees;
    bool movesInWholeSteps = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSprite)
};
