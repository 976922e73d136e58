#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** VST3 preset files (.vstpreset) as Steinberg documents them: a 48-byte header ("VST3", format
    version 1, the processor class ID as 32 ASCII hex digits, the offset of the chunk list), the
    chunks' data, and at the end the chunk list ("List", a count, then per chunk its four-letter ID,
    offset and size; all integers little-endian). This writes and reads the component state
    ("Comp") and the meta information ("Info", XML of attributes). */
namespace vstPresetFile
{
constexpr int headerSize = 48;
constexpr int formatVersion = 1;
constexpr int classIdLength = 32;

/** The meta information of a preset, as XML attributes hosts show in their browsers. */
juce::String makeMetaInfo (const juce::String& presetName, const juce::String& pluginName, const juce::String& pluginCategory,
                           const juce::String& comment);

/** A whole preset file: @p classId is the processor's class ID as 32 hex digits. */
juce::MemoryBlock write (const juce::String& classId, const juce::MemoryBlock& componentState, const juce::String& metaInfo);

struct Contents
{
    juce::String classId;
    juce::MemoryBlock componentState;
    juce::String metaInfo; // empty when the file has none
};

/** Reads a preset file; on failure returns nothing and sets @p problem to what is wrong with it
    ("truncated", "not a VST3 preset", ...), without the file's name. When @p expectedClassId is
    given, a preset for another class is refused too. */
std::optional<Contents> read (const juce::MemoryBlock& file, const juce::String& expectedClassId, juce::String& problem);
} // namespace vstPresetFile
