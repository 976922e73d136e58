#include "framework/processor/PedalPluginProcessor.h"

#include "framework/processor/PartialStates.h"

#if FERROLUME_JUCE_FIXES
 #include "jucefixes/NumberReaderGuards.h"
 #include "jucefixes/XmlReaderGuards.h"
#endif

// The saved state is the parameter tree as single-line XML inside JUCE's binary envelope:
// magic 0x21324356, the XML length, the UTF-8 text and a terminating zero. Nothing else is saved,
// so hosts' projects stay readable by every version that keeps the parameter ids.

void PedalPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();
#if FERROLUME_JUCE_FIXES
    sanitiseParameterValues (state, valueTreeState);
#endif

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PedalPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
#if FERROLUME_JUCE_FIXES
    if (! isStateTextReadable (data, sizeInBytes))
        return;
#endif

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Other letter case of the root tag is accepted; the tree then keeps the restored spelling.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return;

#if FERROLUME_JUCE_FIXES
    auto restored = readStateTree (*xml);
    sanitiseParameterValues (restored, valueTreeState);
#else
    auto restored = juce::ValueTree::fromXml (*xml);
#endif

    // A state that leaves a parameter out must not touch it.
    keepParametersTheStateLeavesOut (restored, descriptor, valueTreeState);

    valueTreeState.replaceState (restored);
}
