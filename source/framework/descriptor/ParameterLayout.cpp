#include "framework/descriptor/ParameterLayout.h"

namespace
{
constexpr int parameterVersionHint = 1;

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& spec)
{
    const juce::ParameterID parameterId { spec.id, parameterVersionHint };

    if (! spec.choices.isEmpty())
        return std::make_unique<juce::AudioParameterChoice> (parameterId, spec.name, spec.choices,
                                                             static_cast<int> (spec.defaultValue));

    if (spec.isBool)
        return std::make_unique<juce::AudioParameterBool> (parameterId, spec.name, spec.defaultValue > 0.5f);

    return std::make_unique<juce::AudioParameterFloat> (parameterId, spec.name,
                                                        juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f),
                                                        spec.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const PedalDescriptor& descriptor)
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (descriptor.parameters.size());

    for (const auto& spec : descriptor.parameters)
        parameters.push_back (createParameter (spec));

    return { parameters.begin(), parameters.end() };
}
