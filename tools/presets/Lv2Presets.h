#pragma once

#include "pedals/tessary/TessaryPresets.h"

#include <juce_core/juce_core.h>

/** What the build adds to the LV2 bundle JUCE writes: the plug-in's class and the factory presets.
    Each step leaves a file it has already completed as it is, so the build may run it again. */
namespace lv2Presets
{
/** The LV2 class the plug-in is filed under. */
extern const char* const pluginClass;

/** dsp.ttl or manifest.ttl with the plug-in filed under its class as well as lv2:Plugin. */
juce::String withPluginClass (const juce::String& turtle);

/** manifest.ttl with every factory preset listed, its data in @p presetsFile. */
juce::String withFactoryPresets (const juce::String& manifest, const juce::String& pluginUri, const juce::String& presetsFile);

/** A preset's URI: the plug-in's URI, ":preset:" and the name in lower case with dashes. */
juce::String presetUri (const juce::String& pluginUri, const TessaryPreset& preset);

/** The factory presets with their names and the plug-in's state, as JUCE's LV2 state interface
    reads it back (the processor's state in JUCE's base64 form under the plug-in's state key). */
juce::String presetDescriptions (const juce::String& pluginUri);
} // namespace lv2Presets
