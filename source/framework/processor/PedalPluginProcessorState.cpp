#include "framework/processor/PedalPluginProcessor.h"

#include "framework/juce7/NumberReaderGuards.h"
#include "framework/juce7/XmlReaderGuards.h"
#include "framework/processor/PartialStates.h"

// The saved state is the parameter tree as single-line XML inside JUCE's binary envelope:
// magic 0x21324356, the XML length, the UTF-8 text and a terminating zero. Nothing else is saved,
// so hosts' projects stay readable by every version that keeps the parameter ids.

void PedalPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();
    sanitiseParameterValues (state, valueTreeState);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PedalPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isStateTextReadable (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Other letter case of the root tag is accepted; the tree then keeps the restored spelling.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return;

    auto restored = readStateTree (*xml);
    sanitiseParameterValues (restored, valueTreeState);

    // A state that leaves a parameter out must not touch it.
    keepParametersTheStateLeavesOut (restored, descriptor, valueTreeState);

    valueTreeState.replaceState (restored);
}
