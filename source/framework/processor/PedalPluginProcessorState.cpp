#include "framework/processor/PedalPluginProcessor.h"

// The saved state is the parameter tree as single-line XML inside the framework's binary envelope:
// magic 0x21324356, the XML length, the UTF-8 text and a terminating zero. Nothing else is saved,
// so hosts' projects stay readable by every version that keeps the parameter ids.

namespace
{
// The value-tree state's names for a parameter's child tree and its two properties.
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

bool namesParameter (const juce::ValueTree& tree, const juce::String& parameterId)
{
    for (const auto& child : tree)
        if (child.hasType (parameterType) && child[idProperty].toString() == parameterId)
            return true;

    return false;
}
} // namespace

void PedalPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PedalPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Other letter case of the root tag is accepted; the tree then keeps the restored spelling.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);

    // A state that leaves a parameter out must not touch it. The value-tree state would reset such
    // a parameter to its default when it appends the missing child, so append it here, holding the
    // current value, in ascending id order.
    juce::StringArray missing;
    for (const auto& spec : descriptor.parameters)
        if (! namesParameter (restored, spec.id))
            missing.add (spec.id);

    missing.sort (false);

    for (const auto& parameterId : missing)
        if (const auto* raw = valueTreeState.getRawParameterValue (parameterId))
            restored.appendChild (juce::ValueTree (parameterType, { { idProperty, parameterId },
                                                                    { valueProperty, raw->load() } }),
                                  nullptr);

    valueTreeState.replaceState (restored);
}
