#include "framework/processor/PartialStates.h"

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

void keepParametersTheStateLeavesOut (juce::ValueTree& restored, const PedalDescriptor& descriptor,
                                      juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray missing;
    // Parameters newer than the state are left to replaceState, which sets them to their defaults.
    for (const auto& spec : descriptor.parameters)
        if (! spec.defaultWhenStateLacksIt && ! namesParameter (restored, spec.id))
            missing.add (spec.id);

    missing.sort (false);

    for (const auto& parameterId : missing)
        if (const auto* raw = parameters.getRawParameterValue (parameterId))
            restored.appendChild (juce::ValueTree (parameterType, { { idProperty, parameterId },
                                                                    { valueProperty, raw->load() } }),
                                  nullptr);
}
