#pragma once

#include "pedals/tessary/PatternTables.h"

#include <array>
#include <cstdint>

/** Fills the two step-level tables (0 left, 1 right) of the step sequencer from the three
    pattern families. The families' numbers come from the shared PatternTables, so generating is
    a copy and a normalisation of at most 16 levels per table, whatever the pattern: it allocates
    nothing and costs about the same every time, so it may run on the audio thread. */
class StepPatternGenerator
{
public:
    static constexpr int tableCount = 2;
    static constexpr int maxSteps = 16;

    enum Mode
    {
        binaryMode = 0,     // "Binary"
        analyticalMode = 1, // "Analytical"
        differenceMode = 2  // "Difference"; also every mode other than 0 and 1
    };

    /** Fills entries 0 to n-1 of both tables with levels 0 to 1, n being stepCount clamped
        to 1..16; later entries keep their contents. patternValue (0 to 1) picks one of eight
        patterns. restart only matters for "Difference": set, both sequences start again at
        p(0) and p(11); clear, they continue where the previous call left them. */
    void generate (int mode, int stepCount, float patternValue, bool restart);

    /** The "Difference" tables of pass @p pass since a restart, in constant time: the same tables,
        and the same state after, as generate (differenceMode, stepCount, patternValue, true)
        followed by @p pass calls with restart clear. A negative pass starts before p(0) (the
        polynomial's values below 0), so that passes -1, 0, 1 ... follow one another as passes
        from the start do. */
    void generateDifferencePass (int stepCount, float patternValue, std::int64_t pass);

    /** table 0 or 1, step 0 to 15. */
    float level (int table, int step) const;

    /** patternValue * 7.999 truncated and clamped to 0..7; negative or NaN gives 0. */
    static int patternIndexFor (float patternValue);

private:
    using LevelTable = std::array<float, maxSteps>;

    void generateBinary (int patternIndex, int stepCount);
    void generateAnalytical (int patternIndex, int stepCount);
    void generateDifference (int patternIndex, int stepCount, bool restart);
    void fillDifferenceTables (int stepCount);

    void normaliseBoth (int stepCount);
    static void normalise (LevelTable& levels, int stepCount);

    const PatternTables* patternTables = &PatternTables::shared();

    // "Difference": the pattern index of the last restart (-1 before the first, when both
    // sequences stand at zero), and where each table's sequence stands in its period, 0 to 99.
    int differenceIndex = -1;
    std::array<int, tableCount> differencePosition {};

    std::array<LevelTable, tableCount> tables {};
};
