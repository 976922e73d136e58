#pragma once

#include "pedals/tessary/TessaryPresets.h"

#include <juce_core/juce_core.h>

/** Corrections to the Turtle files JUCE 7.0.5 writes into an LV2 bundle, and the factory presets as
    LV2 presets. The corrections work on JUCE's own layout of those files; a file already corrected
    (it starts with the marker line) is left as it is. */
namespace lv2Turtle
{
/** The first line of a corrected file. */
extern const char* const correctedMarker;

/** The LV2 class the plug-in is filed under. */
extern const char* const pluginClass;

/** dsp.ttl: scale points carry the values the plug-in takes (JUCE writes them normalised, against
    a range that is not), the plug-in gets its class, and the maintainer loses the empty links that
    would resolve to the file itself. */
juce::String correctPluginDescription (const juce::String& dspTurtle);

/** manifest.ttl: the plug-in gets its class, the unnamed program preset goes, and every factory
    preset is listed, its data in @p presetsFile. */
juce::String correctManifest (const juce::String& manifest, const juce::String& pluginUri, const juce::String& presetsFile);

/** A preset's URI: the plug-in's URI, ":preset:" and the name in lower case with dashes. */
juce::String presetUri (const juce::String& pluginUri, const TessaryPreset& preset);

/** The factory presets with their names and the plug-in's state, as JUCE's LV2 state interface
    reads it back (the processor's state in JUCE's base64 form under the plug-in's state key). */
juce::String presetDescriptions (const juce::String& pluginUri);
} // namespace lv2Turtle
