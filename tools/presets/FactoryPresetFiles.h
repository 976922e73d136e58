#pragma once

#include "pedals/tessary/TessaryPresets.h"

#include <juce_core/juce_core.h>

/** The factory presets as the plug-in's formats keep them. */
namespace factoryPresetFiles
{
/** The processor class ID of the VST3 module, as 32 hex digits. */
juce::String vst3ComponentClass();

/** What the processor saves with these values. */
juce::MemoryBlock processorStateFor (const TessarySettings& settings);

/** The component state the VST3 module saves for a processor state: the processor's block, then
    the JUCE client's private block (the bypass switch, off). */
juce::MemoryBlock vst3ComponentStateFor (const juce::MemoryBlock& processorState);

/** The processor's block inside a VST3 component state (the whole state when it carries no
    private block). */
juce::MemoryBlock processorStateWithin (const juce::MemoryBlock& componentState);

/** The preset's .vstpreset file. */
juce::MemoryBlock vst3PresetFor (const TessaryPreset& preset);

/** The preset's file name in a preset folder: its name and the format's extension. */
juce::String vst3FileNameFor (const TessaryPreset& preset);
} // namespace factoryPresetFiles
