#pragma once

#include <algorithm>
#include <array>

/** The step lengths of the tempo-synced clock, slow to fast over the Rate knob's travel in 16 equal
    stretches. A length is a ratio of quarter notes (a bar is four); D is dotted, T triplet. */
struct TessaryNoteValue
{
    const char* label;
    int quarters; // the step lasts quarters / perQuarters quarter notes
    int perQuarters;
};

inline constexpr std::array<TessaryNoteValue, 16> tessaryNoteValues { {
    { "2 bars", 8, 1 },
    { "1 bar", 4, 1 },
    { "1/2D", 3, 1 },
    { "1/2", 2, 1 },
    { "1/2T", 4, 3 },
    { "1/4D", 3, 2 },
    { "1/4", 1, 1 },
    { "1/4T", 2, 3 },
    { "1/8D", 3, 4 },
    { "1/8", 1, 2 },
    { "1/8T", 1, 3 },
    { "1/16D", 3, 8 },
    { "1/16", 1, 4 },
    { "1/16T", 1, 6 },
    { "1/32", 1, 8 },
    { "1/32T", 1, 12 },
} };

/** The stretch of the Rate knob that @p rate (0..1) lies in: the index of its note value. The
    parameter's value texts cut the range the same way. */
constexpr int tessaryNoteValueIndexFor (float rate) noexcept
{
    constexpr auto count = static_cast<int> (tessaryNoteValues.size());

    if (! (rate > 0.0f)) // also NaN
        return 0;

    return std::clamp (static_cast<int> (std::min (rate, 1.0f) * static_cast<float> (count)), 0, count - 1);
}

/** Steps per quarter note of note value @p index. */
constexpr double tessaryStepsPerQuarter (int index) noexcept
{
    const auto& note = tessaryNoteValues[static_cast<std::size_t> (index)];
    return static_cast<double> (note.perQuarters) / static_cast<double> (note.quarters);
}
