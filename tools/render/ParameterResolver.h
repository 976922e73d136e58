#pragma once

#include "framework/descriptor/PedalDescriptor.h"

#include <optional>

/** Turns a parameter id and a value as a user types it into the parameter's index and the
    normalised value a host would send: 0..1 for continuous parameters, a choice label (any letter
    case) for choices, on/off for switches. */
class ParameterResolver
{
public:
    explicit ParameterResolver (PedalDescriptor descriptorToUse);

    struct Resolved
    {
        int index = 0;
        float normalisedValue = 0.0f;
    };

    /** On failure returns nothing and sets @p problem to a one-line description. */
    std::optional<Resolved> resolve (const juce::String& parameterId, const juce::String& valueText, juce::String& problem) const;

private:
    PedalDescriptor descriptor;
};
