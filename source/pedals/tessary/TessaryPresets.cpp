#include "pedals/tessary/TessaryPresets.h"

#include <juce_core/juce_core.h>

std::optional<TessarySettings> TessaryPreset::settings() const
{
    const auto stepsIndex = tessaryChoiceIndex (TessaryParameter::steps, steps);
    const auto modeIndex = tessaryChoiceIndex (TessaryParameter::mode, mode);
    if (! stepsIndex || ! modeIndex)
        return std::nullopt;

    TessarySettings s;
    s.steps = static_cast<float> (*stepsIndex);
    s.rate = rate;
    s.depth = depth;
    s.pattern = pattern;
    s.mix = mix;
    s.mode = static_cast<float> (*modeIndex);
    s.active = active ? 1.0f : 0.0f;
    return s;
}

const std::vector<TessaryPreset>& tessaryFactoryPresets()
{
    // clang-format off
    static const std::vector<TessaryPreset> presets {
        // name               description                                                                        steps  rate   depth  pattern mix   mode          active
        { "Sixteenth Gate",   "A hard on/off gate in sixteen steps, about ten a second: rhythm from a held chord", "16",  0.78f, 1.0f,  0.5f,  1.0f,  "Binary",     true },
        { "Slow Chop",        "Slow, deep on/off cuts that leave a little of the note in the gaps",               "4",   0.3f,  0.85f, 0.2f,  0.9f,  "Binary",     true },
        { "Square Throb",     "A square-wave tremolo on both sides at about four pulses a second",                 "1",   0.55f, 0.7f,  0.5f,  1.0f,  "Binary",     true },
        { "Morse Stutter",    "Eight fast steps of hard on/off gating, close to a stutter",                        "8",   0.9f,  1.0f,  0.9f,  1.0f,  "Binary",     true },
        { "Soft Pulse",       "A light two-step swell, half blended with the dry sound",                           "2",   0.6f,  0.6f,  0.5f,  0.7f,  "Binary",     true },
        { "Slow Shimmer",     "A slow phaser sweep, left and right a quarter cycle apart",                         "1",   0.1f,  0.6f,  0.5f,  0.5f,  "Analytical", true },
        { "Deep Sweep",       "The phaser's whole range, slowly, with the vibrato and tremolo at full depth",      "1",   0.2f,  1.0f,  0.5f,  0.6f,  "Analytical", true },
        { "Quiet Wobble",     "A gentle, chorus-like movement for clean parts",                                    "1",   0.4f,  0.3f,  0.5f,  0.35f, "Analytical", true },
        { "Fast Flutter",     "A quick phaser flutter at about thirteen cycles a second",                          "1",   0.85f, 0.5f,  0.5f,  0.5f,  "Analytical", true },
        { "Analytical Walk",  "An irregular sixteen-step walk of the phaser and tremolo, different left and right", "16",  0.45f, 0.8f,  0.3f,  0.7f,  "Analytical", true },
        { "Digit Steps",      "Eight quick steps from a digit program, a stepped phaser with a pulse",             "8",   0.65f, 0.9f,  0.7f,  0.8f,  "Analytical", true },
        { "Stutter Delay",    "Sixteen fast steps of shifting delay, pitch and level: a stuttering, glitchy echo", "16",  0.9f,  1.0f,  0.6f,  0.8f,  "Difference", true },
        { "Drifting Table",   "Slow sixteen-step sequences that change on every pass and never quite repeat",      "16",  0.35f, 0.7f,  0.15f, 0.6f,  "Difference", true },
        { "Wide Vibrato",     "A full-depth vibrato with phaser, fully wet, left and right apart",                 "1",   0.5f,  1.0f,  0.5f,  1.0f,  "Difference", true },
        { "Ladder Pulse",     "Four steps that climb and fall in level and colour, changing on each pass",         "4",   0.6f,  0.8f,  0.45f, 0.75f, "Difference", true },
        { "Tape Wander",      "Two slow steps of drifting pitch, like a worn tape",                                "2",   0.15f, 0.9f,  0.95f, 0.65f, "Difference", true },
        { "Glitch Eights",    "Eight fast, deep steps of delay and gating with a new pattern each pass",           "8",   0.8f,  1.0f,  0.85f, 0.9f,  "Difference", true },
        { "Gentle Motion",    "Subtle four-step movement in the background, a third wet",                          "4",   0.25f, 0.35f, 0.5f,  0.4f,  "Difference", true },
    };
    // clang-format on
    return presets;
}

const TessaryPreset* findTessaryFactoryPreset (const char* name)
{
    for (const auto& preset : tessaryFactoryPresets())
        if (name != nullptr && juce::String (preset.name).equalsIgnoreCase (juce::String::fromUTF8 (name)))
            return &preset;

    return nullptr;
}

std::optional<int> tessaryChoiceIndex (TessaryParameter parameter, const char* label)
{
    const auto* choices = entryOf (parameter).choices;
    if (choices == nullptr || label == nullptr)
        return std::nullopt;

    // The descriptor splits the labels the same way.
    const auto index = juce::StringArray::fromTokens (choices, ",", {}).indexOf (label);
    return index >= 0 ? std::optional<int> (index) : std::nullopt;
}
