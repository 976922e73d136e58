#pragma once

#include "framework/editor/PedalPluginEditor.h"
#include "framework/editor/PedalSkinComponent.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorHelpers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/** A small synthetic pedal whose skin is drawn in code, shown at scale 1 when the component is
    as wide as the crop (320 pixels). All positions are skin pixels. */
namespace skinFixture
{
constexpr int skinWidth = 360, skinHeight = 280;
constexpr SkinRectangle crop { 20, 10, 320, 260 };
constexpr int knobRadius = 30;
constexpr int stepsX = 80, stepsY = 60; // knob 0, "steps": 96 degrees, offset 7
constexpr int rateX = 160, rateY = 60;  // knob 1, "rate": 300 degrees, offset 0
constexpr int footX = 180, footY = 230, footRadius = 25;
constexpr int ledX = 180, ledY = 170, ledRadius = 40, ledLensRadius = 20;
constexpr int litLedRadius = 38; // the bright disc the skin shows under the LED
constexpr juce::uint32 ledGlowColour = 0xff2a1a0a;
constexpr juce::uint32 ledLensColour = 0xff3a2206;
constexpr juce::uint32 litLedColour = 0xfff0d060;
constexpr int leverX = 250, leverY = 120, leverWidth = 60, leverHeight = 90;
constexpr int spriteX = 250, spriteY = 115, frameWidth = 30, frameHeight = 40;
constexpr juce::uint32 frameColours[] = { 0xffff0000, 0xff00ff00, 0xff0000ff };

/** The skin as drawn, before PNG encoding. */
const juce::Image& skinImage();

/** The knob photograph: a smooth ramp with no rotational symmetry, indexed from the knob
    square's top-left pixel. */
juce::Colour knobPictureColour (float u, float v);

/** PNG files in static storage: the image cache keys decoded images by their address. */
const juce::MemoryBlock& skinPng();
const juce::MemoryBlock& leverPng();
const juce::MemoryBlock& notAPicture();  // bytes of no image format
const juce::MemoryBlock& corruptPng();   // a PNG signature followed by nonsense
const juce::MemoryBlock& truncatedPng(); // the first half of the skin's PNG

/** The seven-parameter test pedal with this skin, two knobs, a footswitch and a lever. */
PedalDescriptor makeDescriptor();
} // namespace skinFixture

/** Gives a component a window of its own, as a host does for the editor: a release counts as a
    click only where the window shows the component. The component's destructor removes it. */
void putOnDesktop (juce::Component& component);

/** Gives the window of component the keyboard focus, as the window system does when the user
    brings it forward. */
void focusWindow (juce::Component& component);

/** Presses a key in the window of component as the window system delivers it: to the focused
    component, then to its parents, Tab moving the focus where none takes it. True when the
    plug-in used the key. */
bool pressKey (juce::Component& component, const juce::KeyPress& key);

/** An editor opened on a processor and shown in a window the way a plug-in client does, closed
    again on destruction. */
class OpenEditor
{
public:
    explicit OpenEditor (PedalPluginProcessor& processorToEdit);
    ~OpenEditor();

    PedalPluginEditor& editor() const noexcept { return *editorComponent; }
    PedalSkinComponent& skin() const;

private:
    PedalPluginProcessor& processor;
    std::unique_ptr<PedalPluginEditor> editorComponent;
};

template <typename ComponentType>
std::vector<ComponentType*> childrenOfType (juce::Component& parent)
{
    std::vector<ComponentType*> found;

    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            found.push_back (typed);

    return found;
}

juce::Image render (juce::Component& component);

/** The largest difference of any channel, alpha included. */
int colourDistance (juce::Colour a, juce::Colour b);

juce::MouseEvent makeMouseEvent (juce::Component& target,
                                 juce::Point<float> position,
                                 juce::Point<float> mouseDownPosition,
                                 juce::ModifierKeys modifiers,
                                 bool wasDragged,
                                 int numberOfClicks = 1);

/** Button down at `down`, a drag to `up` when it differs, and the release at `up`. */
void pressAndRelease (juce::Component& target,
                      juce::Point<float> down,
                      juce::Point<float> up,
                      juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

void click (juce::Component& target, juce::Point<float> position,
            juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

/** Collects the areas of every repaint request that reaches a component. */
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (std::vector<juce::Rectangle<int>>& areasToFill) : areas (areasToFill) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({ 0, 0, 1 << 20, 1 << 20 });
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    std::vector<juce::Rectangle<int>>& areas;
};

/** The product's editor open in a window as a host shows it, with its controls at hand. */
struct TessaryControls : testing::Test
{
    PedalPluginProcessor processor { createTessaryDescriptor() };
    OpenEditor open { processor };
    PedalSkinComponent& skin = open.skin();
    FootSwitchArea& footSwitch = *childrenOfType<FootSwitchArea> (skin).at (0);
    ModeSwitchArea& lever = *childrenOfType<ModeSwitchArea> (skin).at (0);
    std::vector<KnobSprite*> knobs = childrenOfType<KnobSprite> (skin);

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        return *processor.getValueTreeState().getParameter (id);
    }

    juce::Point<float> centreOf (juce::Component& c) const
    {
        return c.getLocalBounds().toFloat().getCentre();
    }
};

/** What the host hears from one parameter: "begin", "value 0.500", "end". */
class ParameterEventLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterEventLog (juce::AudioProcessorParameter& parameterToWatch);
    ~ParameterEventLog() override;

    std::vector<std::string> events;

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    juce::AudioProcessorParameter& parameter;
};
