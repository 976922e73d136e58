#include "framework/descriptor/ParameterLayout.h"

#include "framework/descriptor/SwitchThreshold.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr int parameterVersionHint = 1;

/** A continuous parameter whose value text is a label of its stretch of the range while another
    on/off parameter is on, and the plain number otherwise. The switch is read with one atomic load,
    so hosts may ask for texts on any thread. */
class SwitchedLabelParameter : public juce::AudioParameterFloat
{
public:
    using Switch = std::shared_ptr<juce::RangedAudioParameter*>; // filled once every parameter exists

    SwitchedLabelParameter (const juce::ParameterID& parameterId, const ParameterSpec& spec, Switch switchToUse)
        : juce::AudioParameterFloat (parameterId, spec.name, continuousRange(), spec.defaultValue),
          plain (parameterId, spec.name, continuousRange(), spec.defaultValue),
          labels (spec.switchedLabels),
          labelSwitch (std::move (switchToUse))
    {
    }

    juce::String getText (float normalisedValue, int maximumLength) const override
    {
        if (! switchedOn())
            return asPlain().getText (normalisedValue, maximumLength);

        const auto text = labels[labelIndexFor (convertFrom0to1 (normalisedValue))];
        return maximumLength > 0 ? text.substring (0, maximumLength) : text;
    }

    float getValueForText (const juce::String& text) const override
    {
        if (switchedOn())
        {
            const auto index = labels.indexOf (text.trim(), true);
            if (index >= 0)
                return convertTo0to1 ((static_cast<float> (index) + 0.5f) / static_cast<float> (labels.size()));
        }

        return asPlain().getValueForText (text);
    }

    static juce::NormalisableRange<float> continuousRange() { return { 0.0f, 1.0f, 0.001f }; }

private:
    bool switchedOn() const noexcept
    {
        const auto* parameter = *labelSwitch;
        return parameter != nullptr && isSwitchOn (parameter->getValue());
    }

    /** The stretch of the range 0..1 that a value lies in: 0 to the number of labels - 1. */
    int labelIndexFor (float raw) const noexcept
    {
        const auto count = labels.size();
        if (! (raw > 0.0f))
            return 0;

        return std::clamp (static_cast<int> (std::min (raw, 1.0f) * static_cast<float> (count)), 0, count - 1);
    }

    /** The framework's own texts of a parameter of this range (they are private to the class). */
    const juce::AudioProcessorParameter& asPlain() const noexcept { return plain; }

    const juce::AudioParameterFloat plain;
    const juce::StringArray labels;
    const Switch labelSwitch;
};

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& spec, const SwitchedLabelParameter::Switch& labelSwitch)
{
    const juce::ParameterID parameterId { spec.id, parameterVersionHint };

    if (! spec.choices.isEmpty())
        return std::make_unique<juce::AudioParameterChoice> (parameterId, spec.name, spec.choices,
                                                             static_cast<int> (spec.defaultValue));

    if (spec.isBool)
        return std::make_unique<juce::AudioParameterBool> (parameterId, spec.name, spec.defaultValue > 0.5f);

    if (labelSwitch != nullptr)
        return std::make_unique<SwitchedLabelParameter> (parameterId, spec, labelSwitch);

    return std::make_unique<juce::AudioParameterFloat> (parameterId, spec.name, SwitchedLabelParameter::continuousRange(),
                                                        spec.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const PedalDescriptor& descriptor)
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.reserve (descriptor.parameters.size());

    // Parameters with switched labels learn their switch once all parameters exist (it may come
    // after them in the list).
    std::vector<std::pair<SwitchedLabelParameter::Switch, juce::String>> switches;

    for (const auto& spec : descriptor.parameters)
    {
        SwitchedLabelParameter::Switch labelSwitch;

        if (spec.labelsSwitchId.isNotEmpty() && ! spec.switchedLabels.isEmpty())
        {
            labelSwitch = std::make_shared<juce::RangedAudioParameter*> (nullptr);
            switches.emplace_back (labelSwitch, spec.labelsSwitchId);
        }

        parameters.push_back (createParameter (spec, labelSwitch));
    }

    for (auto& [labelSwitch, switchId] : switches)
        for (const auto& parameter : parameters)
            if (parameter->getParameterID() == switchId)
                *labelSwitch = parameter.get();

    return { parameters.begin(), parameters.end() };
}
