#pragma once

#include "pedals/tessary/TessaryParameters.h"

#include <optional>
#include <vector>

/** One factory preset: a name (also its file name in hosts' preset folders), one line that
    browsers and the README show, and a value for every parameter, choices by their labels. */
struct TessaryPreset
{
    const char* name;
    const char* description;
    const char* steps; // a label of the steps choice: "1", "2", "4", "8" or "16"
    float rate, depth, pattern, mix;
    const char* mode; // a label of the mode choice: "Binary", "Analytical" or "Difference"
    bool active;
    bool sync; // steps on the song's beat, a step lasting the note value that rate picks

    /** The note value a synced preset's step lasts ("1/16"); "free" when it is not synced. */
    const char* clockText() const;

    /** The raw values (choice indices for steps and mode); nothing when a label names no choice. */
    std::optional<TessarySettings> settings() const;
};

/** The factory presets, in the order browsers and the README list them. */
const std::vector<TessaryPreset>& tessaryFactoryPresets();

/** The preset of that name, any letter case; nullptr when there is none. */
const TessaryPreset* findTessaryFactoryPreset (const char* name);

/** The index of @p label among the choices of @p parameter; nothing when it has no such choice. */
std::optional<int> tessaryChoiceIndex (TessaryParameter parameter, const char* label);
