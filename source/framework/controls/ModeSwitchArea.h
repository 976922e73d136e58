#pragma once

#include "framework/controls/FocusableControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The transparent click area over a multi-position lever and its labels. The area is split
    into numPositions horizontal bands of equal height, band 0 at the top; a button released
    inside the area it was pressed on runs onSelect with the band under the pointer. With the
    keyboard focus on the area, Up or Left selects the position above, Down or Right the one
    below, Home the top one and End the bottom one; a key that would move past an end selects
    nothing.

    For assistive technology the area is a group titled by the component's title whose value is
    the name of the current position; setting the value to a position's name selects it, and each
    position is offered as a radio button of that name whose press selects it, as a click does. */
class ModeSwitchArea : public FocusableControl<juce::Component>
{
public:
    ModeSwitchArea();
    ~ModeSwitchArea() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

    /** Names the positions, top to bottom, and offers them to assistive technology. */
    void setPositionNames (const juce::StringArray& names);
    const juce::StringArray& getPositionNames() const noexcept { return positionNames; }

    /** Runs onSelect (position) when there is one: what a click on that band does. */
    void select (int position);

    /** Tells assistive technology that the lever moved (getPosition changed). */
    void positionChanged();

    std::function<void (int)> onSelect;
    int numPositions = 3;

    /** The lever's current position as assistive technology reports it; empty: none. */
    std::function<int()> getPosition;

private:
    class PositionChoice;

    bool handleKey (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::StringArray positionNames;
    juce::OwnedArray<PositionChoice> positionChoices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSwitchArea)
};

/** Sets a choice parameter to a lever position as one complete change gesture (begin, value,
    end), even when the position does not change. An index out of range is snapped into it. */
void selectLeverPosition (juce::RangedAudioParameter& parameter, int position);
