#pragma once

#include "framework/controls/FocusableControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The transparent click area over the footswitch of the skin photograph. A button released
    inside the area it was pressed on runs onClick once; any button counts. Space or Enter, with
    the keyboard focus on the area, runs it too.

    For assistive technology the area is a toggle button, titled by the component's title, on
    while isOn says so; its toggle and press actions run onClick, exactly as a click does. */
class FootSwitchArea : public FocusableControl<juce::Component>
{
public:
    FootSwitchArea();
    ~FootSwitchArea() override;

    void mouseUp (const juce::MouseEvent& e) override;

    /** Runs onClick when there is one: what a click on the area does. */
    void click();

    /** Tells assistive technology that the switch was turned (isOn changed). */
    void stateChanged();

    std::function<void()> onClick;

    /** The switch's state as assistive technology reports it; empty: always off. */
    std::function<bool()> isOn;

private:
    bool handleKey (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootSwitchArea)
};

/** Flips an on/off parameter as a footswitch does: off when its normalised value is above 0.5,
    on otherwise (so exactly 0.5 goes on). A single value change, with no gesture around it. */
void toggleFootSwitchParameter (juce::AudioProcessorParameter& parameter);
