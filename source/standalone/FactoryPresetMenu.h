#pragma once

#include "pedals/tessary/TessaryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The Standalone app's Presets menu: every factory preset by name, in the order of the table
    (which browsers and the README follow), under a heading for each mode, with a tick on the one
    whose values the parameters hold. An item's ID is the preset's position in the table plus 1. */
juce::PopupMenu createFactoryPresetMenu (juce::AudioProcessorValueTreeState& parameters);

/** The factory preset a menu item stands for; nullptr for 0 (the menu dismissed) and any other ID. */
const TessaryPreset* factoryPresetForMenuItem (int itemId);

/** Sets the parameters the preset names, the seven controls and Sync, to its values, each change a
    gesture of its own, as loading the preset's file in a host does; nothing else changes. False,
    with nothing changed, when the preset names a choice the parameters lack. */
bool applyFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const TessaryPreset& preset);

/** Whether every parameter the preset names holds the preset's value. */
bool holdsFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const TessaryPreset& preset);
