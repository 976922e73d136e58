#pragma once

#include "framework/controls/FootSwitchArea.h"
#include "framework/controls/KnobSprite.h"
#include "framework/controls/ModeSwitchArea.h"
#include "framework/controls/StepLights.h"
#include "framework/controls/ToggleSwitch.h"
#include "framework/descriptor/PedalDescriptor.h"
#include "framework/editor/SkinKeyboardFocus.h"
#include "framework/graphics/PixelCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

/** The visible face of a pedal: the skin photograph scaled to the component's width, one control
    over each knob, footswitch, lever and toggle of the descriptor, and the two parts of the picture that
    follow parameter values, the unlit LED and the lever frame. Every 50 ms the component compares
    what the LEDs and levers show with their parameters and repaints those that differ, so they
    follow every change, whatever its source, while an unchanged pedal costs nothing to show.
    The scaled photograph is kept at the window's physical pixel size and only copied in paints.

    Skin coordinates map to component pixels by the skin scale, component width / crop width;
    the component's height is not used, so a size off the crop's aspect ratio stretches only the
    photograph.

    The keyboard reaches every control: Tab and Shift+Tab go round them in reading order, and a
    ring shows which one has the focus while the keyboard is in use (see SkinKeyboardFocus). The
    skin itself takes the focus when its window gets it, so that the first Tab goes to the first
    control. */
class PedalSkinComponent : public juce::Component,
                           public juce::Timer
{
public:
    /** idPrefix is put in front of every control's paramId to form the parameter id. */
    PedalSkinComponent (const PedalDescriptor& descriptorToUse,
                        juce::AudioProcessorValueTreeState& state,
                        const juce::String& idPrefix);
    ~PedalSkinComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Where lever leverIndex's frame is drawn at the current width, in component pixels. */
    juce::Rectangle<int> getLeverFrameBounds (size_t leverIndex) const;

    /** The pixels lever leverIndex's frame may touch, anti-aliased edges included. */
    juce::Rectangle<int> getLeverRepaintBounds (size_t leverIndex) const;

    /** Where toggle toggleIndex is drawn at the current width, in component pixels. */
    juce::Rectangle<int> getToggleBounds (size_t toggleIndex) const;

    /** The pixels the unlit LED of footswitch footSwitchIndex may touch, at the current width. */
    juce::Rectangle<int> getLedBounds (size_t footSwitchIndex) const;

    /** The pixels the focus ring around control may touch; empty for no control of the skin. */
    juce::Rectangle<int> getFocusRingBounds (const juce::Component& control) const;

    /** The control the focus ring is drawn around now, or nullptr. */
    juce::Component* getFocusRingControl() const noexcept;

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Where the step display reads what the pedal plays (the processor's readStepDisplay); the
        skin asks it at once and then on its timer while it is showing. Empty: the lights stay
        dark. */
    void setStepSource (std::function<bool (StepDisplayFrame&)> readLatest);

    /** Step display displayIndex, or nullptr. */
    StepLights* getStepLights (size_t displayIndex) const noexcept { return stepLights[static_cast<int> (displayIndex)]; }

    /** Where step display displayIndex is drawn at the current width, in component pixels. */
    juce::Rectangle<int> getStepLightsBounds (size_t displayIndex) const;

    /** The period of the repaint that lets the LED and the levers follow their parameters. */
    static constexpr int refreshIntervalMs = 50;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    float getSkinScale() const noexcept;
    juce::String getFullParameterId (const juce::String& paramId) const;
    void paintSkin (juce::Graphics& g) const;
    void paintUnlitLed (juce::Graphics& g, const FootSwitchSpec& footSwitch, float scale) const;
    void paintLeverFrame (juce::Graphics& g, size_t leverIndex, int frame) const;
    void refreshStepLights();

    // What each LED and lever should show now: see the constants in the source.
    int getLedState (size_t footSwitchIndex) const;
    int getLeverFrame (size_t leverIndex) const;

    const PedalDescriptor descriptor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    const juce::String parameterIdPrefix;
    juce::Image skinImage;

    // Outlives the controls, which tell it of their focus until they go.
    SkinKeyboardFocus keyboardFocus;

    // Destroyed in reverse order: the attachments go before the knobs they are bound to.
    juce::OwnedArray<KnobSprite> knobSprites;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> knobAttachments;
    juce::OwnedArray<FootSwitchArea> footSwitchAreas;
    juce::OwnedArray<ModeSwitchArea> modeSwitchAreas;
    std::vector<juce::Image> leverImages;          // null where a sprite does not decode
    juce::OwnedArray<ToggleSwitch> toggleSwitches; // each draws its own picture over the skin
    juce::OwnedArray<StepLights> stepLights;       // so do these
    std::function<bool (StepDisplayFrame&)> readSteps;
    StepDisplayFrame stepFrame; // the latest one read

    // The raw values the LEDs and levers show, looked up once; null where no parameter has the id.
    std::vector<const std::atomic<float>*> footSwitchValues, leverValues;

    // What the screen shows: the state each LED and the frame each lever was last painted with.
    std::vector<int> shownLedStates, shownLeverFrames;
    PixelCache scaledSkin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalSkinComponent)
};
