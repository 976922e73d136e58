#pragma once

#include "framework/dsp/PedalDSP.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

/** Positions and lengths below are in skin pixels: integer coordinates in the full, unscaled
    skin image, origin top-left, y downwards. Angles are degrees, colours 32-bit ARGB. */

struct SkinRectangle
{
    int x = 0, y = 0, width = 0, height = 0;
};

struct KnobSpec
{
    juce::String paramId;
    int x = 0, y = 0;           // knob centre
    float sweepDegrees = 0.0f;  // rotation from the parameter's minimum to its maximum
    float offsetDegrees = 0.0f; // rotation at the middle of the range
};

struct FootSwitchSpec
{
    juce::String paramId; // the on/off parameter a click toggles
    int x = 0, y = 0;     // centre of the square click area
    int radius = 0;       // half the side of the click area
    int ledX = 0, ledY = 0;
    int ledRadius = 0; // radius of the LED-off glow
    juce::uint32 ledGlowColour = 0;
    juce::uint32 ledLensColour = 0; // alpha 0: no lens
    int ledLensRadius = 0;          // 0 or less: 0.58 x ledRadius
};

struct ModeSwitchSpec
{
    juce::String paramId;                    // the choice parameter the lever selects
    int x = 0, y = 0, width = 0, height = 0; // click area, top-left corner and size
    int spriteX = 0, spriteY = 0;            // where a lever frame is drawn
    int frameWidth = 0, frameHeight = 0;     // one frame, in sprite and in skin pixels
    const void* spriteImageData = nullptr;   // PNG in static data, frames stacked vertically
    int spriteImageSize = 0;
    int numPositions = 3;
};

struct ToggleSwitchSpec
{
    juce::String paramId;                    // the on/off parameter a click flips
    int x = 0, y = 0, width = 0, height = 0; // click area, top-left corner and size
    int spriteX = 0, spriteY = 0;            // where a frame is drawn
    int frameWidth = 0, frameHeight = 0;     // one frame, in sprite and in skin pixels
    const void* spriteImageData = nullptr;   // PNG in static data: frame 0 off, frame 1 on, stacked vertically
    int spriteImageSize = 0;
};

/** Rows of small lights that show the pattern a pedal plays, drawn as their own picture over the
    skin: a sprite of three frames stacked vertically, each the display's size (every light dark,
    every light fully lit, and the ring that marks the step that plays, on transparency). A light's
    cell is the rectangle of one pitch around its centre; the lit frame shows through it as brightly
    as its step's level. Without a sprite that decodes, the lights are drawn as discs in the colours
    below. */
struct StepDisplaySpec
{
    juce::String title;                      // what assistive technology calls the display
    juce::StringArray rowNames;              // one per row, top first, for the display's value text
    int x = 0, y = 0, width = 0, height = 0; // where a frame is drawn, and its size
    int firstLightX = 0, firstLightY = 0;    // centre of the top row's first light
    int pitchX = 0, pitchY = 0;              // from one light's centre to the next, across and down
    int rows = 0, count = 0;                 // rows of lights, and lights in each row
    juce::uint32 darkColour = 0, litColour = 0, markColour = 0;
    const void* spriteImageData = nullptr; // PNG in static data
    int spriteImageSize = 0;
};

struct ParameterSpec
{
    juce::String id;
    juce::String name;
    float defaultValue = 0.0f; // choice index (truncated), on when above 0.5, or 0..1
    bool isBool = false;       // only consulted when there are no choices
    juce::StringArray choices; // non-empty makes a choice parameter

    /** A saved state that does not name this parameter (one written before the parameter existed)
        sets it to its default; every other parameter such a state leaves out stays as it is. */
    bool defaultWhenStateLacksIt = false;

    /** A continuous parameter can show other value texts while the on/off parameter named here is
        on: its range is cut into equal stretches, one label each, lowest first (a tempo-synced
        rate shows its note value). Typing a label sets the middle of its stretch. */
    juce::String labelsSwitchId;
    juce::StringArray switchedLabels;
};

/** Everything that differs from one pedal product to the next. A plain value: copying it copies
    strings, lists and the factory and shares the static image bytes. */
struct PedalDescriptor
{
    juce::String id;
    juce::String name;
    const void* skinImageData = nullptr; // PNG in static data, never freed
    int skinImageSize = 0;
    SkinRectangle skinCrop; // the part of the skin the editor shows
    int knobRadius = 70;
    std::vector<KnobSpec> knobs;
    std::vector<FootSwitchSpec> footSwitches;
    std::vector<ModeSwitchSpec> modeSwitches;
    std::vector<ToggleSwitchSpec> toggleSwitches;
    std::vector<StepDisplaySpec> stepDisplays; // shown from what the pedal's DSP describes
    int editorWidth = 453;
    std::vector<ParameterSpec> parameters; // host order; the position is the DSP's parameter index
    juce::String bypassParamId;            // the footswitch parameter; empty: always on
    bool stereoOnly = false;
    std::function<std::unique_ptr<PedalDSP>()> createDSP;
};
