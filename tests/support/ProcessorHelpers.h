#pragma once

#include "framework/processor/PedalPluginProcessor.h"

#include <map>

/** Sets a parameter from its raw value (choice index, 0 or 1, or 0..1) as a host would. */
inline void setRaw (PedalPluginProcessor& processor, const juce::String& id, float raw)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
}

inline float getRaw (PedalPluginProcessor& processor, const juce::String& id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

/** The state a processor (ours or a hosted one) saves now. */
inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Hands @p state to a processor as a host restoring a project does. */
inline void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

/** Every parameter's raw value, by id. */
inline std::map<juce::String, float> rawValues (PedalPluginProcessor& processor)
{
    std::map<juce::String, float> values;
    for (const auto& spec : processor.getDescriptor().parameters)
        values[spec.id] = processor.getValueTreeState().getRawParameterValue (spec.id)->load();
    return values;
}

/** @p numBytes of text inside the envelope that JUCE's copyXmlToBinary writes around a state's
    XML (a magic number, the length, the text and a terminating zero), whatever the bytes are. */
inline juce::MemoryBlock stateEnvelope (const void* text, size_t numBytes)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (numBytes));
    out.write (text, numBytes);
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock stateEnvelope (const juce::String& text)
{
    return stateEnvelope (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
