#pragma once

#include "framework/descriptor/PedalDescriptor.h"
#include "framework/dsp/StepDisplayFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** Rows of step lights drawn as their own picture over the skin (see StepDisplaySpec), stretched
    over the component's bounds. show() takes what the pedal played last and repaints only the
    lights whose brightness or mark changed; the lights take no clicks and no keyboard focus.

    For assistive technology the display is one read-only element titled as described, whose value
    names the pattern's length and each row's levels in words; the step that plays is left out, so
    that a screen reader is not told of every step. */
class StepLights : public juce::Component
{
public:
    /** @p sprite may be a null image: the lights are then drawn as discs in the display's colours. */
    StepLights (const StepDisplaySpec& specToUse, juce::Image sprite);
    ~StepLights() override;

    void paint (juce::Graphics& g) override;

    /** Shows @p frame: repaints the lights that differ from what is shown. */
    void show (const StepDisplayFrame& frame);

    /** The brightness light @p light of row @p row shows now, 0 to 1 (in 1/255 steps). */
    float getShownBrightness (int row, int light) const noexcept;

    /** The light marked as the one that plays, or -1 when none is. */
    int getShownMark() const noexcept { return shownMark; }

    /** Where light @p light of row @p row is drawn, in component pixels: its cell. */
    juce::Rectangle<int> getLightBounds (int row, int light) const;

    /** The display's value for assistive technology. */
    juce::String getValueText() const { return valueText; }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::Rectangle<float> cellInSprite (int row, int light) const noexcept;
    void paintLight (juce::Graphics& g, int row, int light, const juce::AffineTransform& spriteToComponent) const;
    static juce::String describe (const StepDisplayFrame& frame, const StepDisplaySpec& spec);

    const StepDisplaySpec spec;
    const juce::Image dark, lit, mark; // the sprite's frames; null without a sprite

    // What the screen shows: each light's brightness in 1/255 steps, and the marked light.
    std::array<std::array<std::uint8_t, StepDisplayFrame::maxLights>, StepDisplayFrame::maxRows> shown {};
    int shownMark = -1;
    juce::String valueText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepLights)
};
