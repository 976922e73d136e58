#pragma once

#include <array>
#include <cstdint>

/** What a pedal's step display shows at the end of a block: rows of step levels, how many lights
    of each row belong to the pattern, and which of them plays now. A plain value, copied from the
    audio thread to the editor whole (see LatestValue). The capacities are the framework's, not a
    pedal's: a pedal uses as many rows and lights as its descriptor's display has. */
struct StepDisplayFrame
{
    static constexpr int maxRows = 4;
    static constexpr int maxLights = 64;

    bool playing = false;                                        // false while the effect is switched off: every light dark
    int numSteps = 0;                                            // the pattern's length, as the pedal counts its steps
    int numLights = 0;                                           // the lights of each row that belong to the pattern (the others stay dark)
    int currentLight = 0;                                        // the light of the step that plays now
    std::int64_t pass = 0;                                       // how many times the pattern has been played through, where it counts them
    std::array<std::array<float, maxLights>, maxRows> levels {}; // 0 dark to 1 fully lit
};
