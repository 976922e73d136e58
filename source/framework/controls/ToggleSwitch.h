#pragma once

#include "framework/controls/FocusableControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** A small two-position toggle drawn as its own picture over the skin: a sprite of two frames
    stacked vertically, frame 0 off and frame 1 on, stretched over the component's bounds. A
    button released inside the click area it was pressed in runs onClick once; refresh, called
    by the skin's timer, repaints the toggle when isOn no longer matches what it shows. Space or
    Enter, with the keyboard focus on the toggle, runs onClick too.

    For assistive technology the toggle is a checkable toggle button, titled by the component's
    title, checked while isOn says so; its toggle and press actions run onClick, as a click does. */
class ToggleSwitch : public FocusableControl<juce::Component>
{
public:
    /** @p sprite may be a null image: the toggle then draws nothing but still works. */
    ToggleSwitch (juce::Image sprite, int frameWidth, int frameHeight);
    ~ToggleSwitch() override;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    /** The part of the component that takes clicks, in its own coordinates; empty: all of it. */
    void setClickArea (juce::Rectangle<int> area) { clickArea = area; }

    /** Runs onClick when there is one: what a click does. */
    void click();

    /** Repaints and tells assistive technology when isOn differs from what was last painted. */
    void refresh();

    /** The frame the toggle shows now: 1 while isOn says so, else 0. */
    int getFrame() const;

    std::function<void()> onClick;
    std::function<bool()> isOn; // empty: always off

private:
    bool handleKey (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    static constexpr int notShown = -1;

    const juce::Image sprite;
    const int frameWidth, frameHeight;
    juce::Rectangle<int> clickArea;
    int shownFrame = notShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleSwitch)
};

/** Flips an on/off parameter as one complete change gesture (begin, value, end): off when its
    normalised value is above 0.5, on otherwise. */
void flipToggleParameter (juce::AudioProcessorParameter& parameter);
