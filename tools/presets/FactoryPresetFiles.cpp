/*
 * Builds a preset file from the inside out. The settings are put into a temporary processor, whose
 * saved state gets a trailer in the form of the JUCE client's private block, and the result is
 * packed with the preset's meta information by vstPresetFile. processorStateWithin takes the
 * trailer off again, so it and vst3ComponentStateFor must agree on the layout.
 */
#include "FactoryPresetFiles.h"

#include "VstPresetFile.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <juce_data_structures/juce_data_structures.h>

namespace factoryPresetFiles
{
namespace
{
// The JUCE client's VST3 state ends with its private block: a zero, the block (a value tree), the
// block's size and this identifier. Hosts keep the whole state; the processor reads its own part.
constexpr const char* privateBlockIdentifier = "JUCEPrivateData";
} // namespace

juce::String vst3ComponentClass()
{
    return FERROLUME_VST3_COMPONENT_CLASS;
}

juce::MemoryBlock processorStateFor (const TessarySettings& settings)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    const auto values = settings.byIndex();

    for (const auto& entry : tessaryParameterTable)
    {
        // The pointer is used unchecked, so each id in the table must name a parameter of this
        // processor. Values are in real units and are converted to the 0 to 1 range that hosts
        // use.
        auto* parameter = processor.getValueTreeState().getParameter (entry.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[static_cast<size_t> (indexOf (entry.parameter))]));
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::MemoryBlock vst3ComponentStateFor (const juce::MemoryBlock& processorState)
{
    juce::MemoryOutputStream out;
    out.write (processorState.getData(), processorState.getSize());
    out.writeInt64 (0);

    const auto blockStart = out.getPosition();
    juce::ValueTree privateBlock (privateBlockIdentifier);
    privateBlock.setProperty ("Bypass", false, nullptr);
    privateBlock.writeToStream (out);

    // The size covers the value tree alone, not the zero before it, and the identifier follows
    // without a terminator.
    out.writeInt64 (out.getPosition() - blockStart);
    out << privateBlockIdentifier;
    out.flush();
    return out.getMemoryBlock();
}

juce::MemoryBlock processorStateWithin (const juce::MemoryBlock& componentState)
{
    const auto identifierLength = std::strlen (privateBlockIdentifier);
    const auto size = componentState.getSize();
    const auto* data = static_cast<const char*> (componentState.getData());

    // The 16 bytes are the leading zero and the size field, so a state shorter than 15 + 16 = 31
    // bytes has no room for a trailer.
    if (size < identifierLength + 16 || std::memcmp (data + size - identifierLength, privateBlockIdentifier, identifierLength) != 0)
        return componentState;

    const auto blockSize = juce::ByteOrder::littleEndianInt64 (data + size - identifierLength - 8);
    const auto trailer = identifierLength + 16 + blockSize;
    // The block size is tested alone first because a huge one would wrap the sum. A 30-byte block
    // makes a trailer of 61, so a 1061-byte state yields its first 1000 bytes.
    if (blockSize > size || trailer > size)
        return componentState;

    return { data, static_cast<size_t> (size - trailer) };
}

juce::MemoryBlock vst3PresetFor (const TessaryPreset& preset)
{
    const auto settings = preset.settings();
    jassert (settings.has_value());

    const auto descriptor = createTessaryDescriptor();
    return vstPresetFile::write (vst3ComponentClass(),
                                 vst3ComponentStateFor (processorStateFor (settings.value_or (TessarySettings {}))),
                                 vstPresetFile::makeMetaInfo (preset.name, descriptor.name, FERROLUME_VST3_CATEGORY, preset.description));
}

juce::String vst3FileNameFor (const TessaryPreset& preset)
{
    return juce::String (preset.name) + ".vstpreset";
}
} // namespace factoryPresetFiles
