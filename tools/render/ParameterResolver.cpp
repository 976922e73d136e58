/*
 * Finds the parameter whose id matches and reads the value text by that parameter's kind: a choice
 * label, a switch word or a number. Each kind's branch returns its result or a refusal, so the
 * code after the loop is reached only for an unknown id. Failures come back as nothing plus a
 * problem text; they are not thrown.
 */
#include "ParameterResolver.h"

#include "NumberText.h"

ParameterResolver::ParameterResolver (PedalDescriptor descriptorToUse) : descriptor (std::move (descriptorToUse)) {}

std::optional<ParameterResolver::Resolved> ParameterResolver::resolve (const juce::String& parameterId,
                                                                       const juce::String& valueText,
                                                                       juce::String& problem) const
{
    juce::StringArray known;
    for (size_t i = 0; i < descriptor.parameters.size(); ++i)
    {
        const auto& spec = descriptor.parameters[i];
        // Gathers the ids for the message after the loop, which is reached only once all of them
        // are in the list.
        known.add (spec.id);
        if (spec.id != parameterId)
            continue;

        Resolved resolved;
        resolved.index = static_cast<int> (i);

        if (! spec.choices.isEmpty())
        {
            const auto choice = spec.choices.indexOf (valueText, true);
            if (choice < 0)
            {
                problem = "'" + valueText + "' is not a choice of " + parameterId + " (" + spec.choices.joinIntoString (", ") + ")";
                return std::nullopt;
            }
            // Spreads the choices evenly over 0..1: of four, index 2 gives 2/3 and index 3 gives
            // 1. A single choice gets 0, as the division would be by zero.
            resolved.normalisedValue = spec.choices.size() > 1 ? static_cast<float> (choice) / static_cast<float> (spec.choices.size() - 1) : 0.0f;
            return resolved;
        }

        if (spec.isBool)
        {
            const auto word = valueText.toLowerCase();
            if (word != "on" && word != "off")
            {
                problem = parameterId + " takes on or off, not '" + valueText + "'";
                return std::nullopt;
            }
            resolved.normalisedValue = word == "on" ? 1.0f : 0.0f;
            return resolved;
        }

        // Both bounds are included: "1e0" is accepted, "1.01" refused.
        static const NumberRange range { "a number", 0.0, 1.0, "0.25 or 1" };
        const auto value = range.read (valueText);
        if (! value)
        {
            problem = parameterId + " " + range.describe() + ", not '" + valueText + "'";
            return std::nullopt;
        }
        resolved.normalisedValue = static_cast<float> (*value);
        return resolved;
    }

    problem = "unknown parameter '" + parameterId + "' (known: " + known.joinIntoString (", ") + ")";
    return std::nullopt;
}
