#include "standalone/FactoryPresetMenu.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace
{
// Closer than the finest step of a knob (a thousandth of its travel), so that a knob moved by one
// step no longer holds the preset.
constexpr float sameValueTolerance = 1.0e-5f;

/** The parameter and the normalised value it takes for each parameter the preset names; nothing
    when a value has no parameter or a label no choice. */
std::optional<std::vector<std::pair<juce::RangedAudioParameter*, float>>> targetsOf (juce::AudioProcessorValueTreeState& parameters,
                                                                                     const TessaryPreset& preset)
{
    const auto settings = preset.settings();
    if (! settings)
        return std::nullopt;

    std::vector<std::pair<juce::RangedAudioParameter*, float>> targets;

    for (const auto& entry : tessaryParameterTable)
    {
        auto* parameter = parameters.getParameter (entry.id);
        if (parameter == nullptr)
            return std::nullopt;

        targets.emplace_back (parameter, parameter->convertTo0to1 ((*settings)[entry.parameter]));
    }

    return targets;
}
} // namespace

juce::PopupMenu createFactoryPresetMenu (juce::AudioProcessorValueTreeState& parameters)
{
    juce::PopupMenu menu;
    juce::String mode;
    int itemId = 0;

    for (const auto& preset : tessaryFactoryPresets())
    {
        ++itemId;

        if (mode != preset.mode)
        {
            mode = preset.mode;
            menu.addSectionHeader (mode);
        }

        menu.addItem (itemId, preset.name, true, holdsFactoryPreset (parameters, preset));
    }

    return menu;
}

const TessaryPreset* factoryPresetForMenuItem (int itemId)
{
    const auto& presets = tessaryFactoryPresets();
    return itemId >= 1 && itemId <= static_cast<int> (presets.size()) ? &presets[static_cast<size_t> (itemId - 1)] : nullptr;
}

bool applyFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const TessaryPreset& preset)
{
    const auto targets = targetsOf (parameters, preset);
    if (! targets)
        return false;

    for (const auto& [parameter, value] : *targets)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    return true;
}

bool holdsFactoryPreset (juce::AudioProcessorValueTreeState& parameters, const TessaryPreset& preset)
{
    const auto targets = targetsOf (parameters, preset);
    if (! targets)
        return false;

    for (const auto& [parameter, value] : *targets)
        if (std::abs (parameter->getValue() - value) > sameValueTolerance)
            return false;

    return true;
}
