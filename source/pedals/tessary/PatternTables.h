#pragma once

#include "pedals/tessary/PatternCatalogue.h"

#include <array>

/** The raw levels (before normalisation) that the "Analytical" and "Difference" families play,
    worked out once per process by the families' own machines: the digit machine gives the digits
    of each of the eight numbers, the difference tabulator one period of each polynomial's last two
    digits. Generating a pattern is then a copy and a normalisation, with the same levels to the
    bit. The tables are built on first use, which every StepPatternGenerator's construction makes
    (never the audio thread), and are shared, read-only, by every generator of the process:
    3808 bytes in all. */
struct PatternTables
{
    /** The digits a table may play: 16 steps, the right table starting 3 digits later. */
    static constexpr int analyticalDigits = 16 + PatternCatalogue::rightDigitOffset;

    /** p(x + 100) = p(x) modulo 100 for every polynomial p with integer coefficients (each power
        (x + 100)^j differs from x^j by multiples of 100), so one period of 100 values serves every
        pass of a "Difference" pattern. */
    static constexpr int differencePeriod = 100;

    /** digit / 9 (computed in double, as the digits have always been scaled), digit 0 first, by
        pattern index. */
    std::array<std::array<float, analyticalDigits>, PatternCatalogue::patternCount> analytical {};

    /** (p(x) modulo 100) / 99 for x = 0 to 99, by pattern index. */
    std::array<std::array<float, differencePeriod>, PatternCatalogue::patternCount> difference {};

    /** The one set of tables, built by the first call (about half a millisecond). */
    static const PatternTables& shared();
};
