#pragma once

#include "framework/processor/PedalPluginProcessor.h"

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
