/*
 * Keeps the factory presets in a constant table and turns them into the raw values the voice
 * stores. settings() resolves a preset's steps and mode labels through tessaryChoiceIndex, which
 * searches the parameter's own comma-separated choices, and copies the other values across. The
 * table thus does not depend on how the choices are numbered, but a label that matches none of
 * them leaves settings() empty. clockText() reads the same rate and sync values for display.
 */
#include "pedals/tessary/TessaryPresets.h"

#include "pedals/tessary/TessaryNoteValues.h"

#include <juce_core/juce_core.h>

// Gives the switches as 0 or 1 and the choices as float indices, the form in which the voice
// stores its parameters. Both labels must resolve, so a caller never gets a half-filled preset but
// has to test the optional first.
std::optional<TessarySettings> TessaryPreset::settings() const
{
    const auto stepsIndex = tessaryChoiceIndex (TessaryParameter::steps, steps);
    const auto modeIndex = tessaryChoiceIndex (TessaryParameter::mode, mode);
    // Tests whether an index was found, not its value: index 0, the first choice, is a valid
    // result.
    if (! stepsIndex || ! modeIndex)
        return std::nullopt;

    TessarySettings s;
    // This is the choice's index, not the step count: "16" is the fifth label and gives 4, from
    // which the voice gets its count back as 1 << 4 = 16.
    s.steps = static_cast<float> (*stepsIndex);
    s.rate = rate;
    s.depth = depth;
    s.pattern = pattern;
    s.mix = mix;
    s.mode = static_cast<float> (*modeIndex);
    s.active = active ? 1.0f : 0.0f;
    s.sync = sync ? 1.0f : 0.0f;
    return s;
}

const char* TessaryPreset::clockText() const
{
    // The index comes from the function that computeBlockSettings uses for the synced clock, so
    // the text agrees with the step length played. Unsynced, rate sets a frequency and picks no
    // note value.
    return sync ? tessaryNoteValues[static_cast<size_t> (tessaryNoteValueIndexFor (rate))].label : "free";
}

// Built on the first call and unchanged afterwards, so references to the table and pointers to its
// entries stay valid while the program runs.
const std::vector<TessaryPreset>& tessaryFactoryPresets()
{
    // clang-format off
    // Synced presets take the middle of their note value's stretch of the Rate knob.
    static const std::vector<TessaryPreset> presets {
        // name               description                                                                        steps  rate    depth  pattern mix   mode          active sync
        { "Sixteenth Gate",   "A hard on/off gate on the song's sixteenth notes: rhythm from a held chord",       "16",  0.781f, 1.0f,  0.5f,  1.0f,  "Binary",     true,  true },
        { "Slow Chop",        "Slow, deep on/off cuts on the quarter notes that leave a little of the note in the gaps", "4", 0.406f, 0.85f, 0.2f, 0.9f, "Binary", true, true },
        { "Square Throb",     "A square-wave tremolo on both sides, one pulse per eighth note",                    "1",   0.594f, 0.7f,  0.5f,  1.0f,  "Binary",     true,  true },
        { "Morse Stutter",    "Eight steps of hard on/off gating on thirty-second notes, close to a stutter",      "8",   0.906f, 1.0f,  0.9f,  1.0f,  "Binary",     true,  true },
        { "Soft Pulse",       "A light two-step swell on the quarter notes, half blended with the dry sound",      "2",   0.406f, 0.6f,  0.5f,  0.7f,  "Binary",     true,  true },
        { "Slow Shimmer",     "A slow phaser sweep, left and right a quarter cycle apart",                         "1",   0.1f,   0.6f,  0.5f,  0.5f,  "Analytical", true,  false },
        { "Deep Sweep",       "The phaser's whole range, slowly, with the vibrato and tremolo at full depth",      "1",   0.2f,   1.0f,  0.5f,  0.6f,  "Analytical", true,  false },
        { "Quiet Wobble",     "A gentle, chorus-like movement for clean parts",                                    "1",   0.4f,   0.3f,  0.5f,  0.35f, "Analytical", true,  false },
        { "Fast Flutter",     "A quick phaser flutter at about thirteen cycles a second",                          "1",   0.85f,  0.5f,  0.5f,  0.5f,  "Analytical", true,  false },
        { "Analytical Walk",  "An irregular sixteen-step walk of the phaser and tremolo, different left and right", "16",  0.45f,  0.8f,  0.3f,  0.7f,  "Analytical", true,  false },
        { "Digit Steps",      "Eight quick steps from a digit program, a stepped phaser with a pulse",             "8",   0.65f,  0.9f,  0.7f,  0.8f,  "Analytical", true,  false },
        { "Stutter Delay",    "Sixteen steps of shifting delay, pitch and level on the sixteenths: a stuttering, glitchy echo", "16", 0.781f, 1.0f, 0.6f, 0.8f, "Difference", true, true },
        { "Drifting Table",   "Slow sixteen-step sequences that change on every pass over a long cycle",      "16",  0.35f,  0.7f,  0.15f, 0.6f,  "Difference", true,  false },
        { "Wide Vibrato",     "A full-depth vibrato with phaser, fully wet, left and right apart",                 "1",   0.5f,   1.0f,  0.5f,  1.0f,  "Difference", true,  false },
        { "Ladder Pulse",     "Four steps that climb and fall in level and colour, changing on each pass",         "4",   0.6f,   0.8f,  0.45f, 0.75f, "Difference", true,  false },
        { "Tape Wander",      "Two slow steps of drifting pitch, like a worn tape",                                "2",   0.15f,  0.9f,  0.95f, 0.65f, "Difference", true,  false },
        { "Glitch Eights",    "Eight deep steps of delay and gating on the sixteenths with a new pattern each pass", "8", 0.781f, 1.0f,  0.85f, 0.9f,  "Difference", true,  true },
        { "Gentle Motion",    "Subtle four-step movement in the background, a third wet",                          "4",   0.25f,  0.35f, 0.5f,  0.4f,  "Difference", true,  false },
    };
    // clang-format on
    return presets;
}

const TessaryPreset* findTessaryFactoryPreset (const char* name)
{
    // A null name fails the test for each entry and ends in nullptr. The first match wins, so
    // names that differ only in case would hide the later preset.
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
    // indexOf is case-sensitive here and gives -1 for an unknown label, so "binary" does not find
    // "Binary".
    return index >= 0 ? std::optional<int> (index) : std::nullopt;
}
