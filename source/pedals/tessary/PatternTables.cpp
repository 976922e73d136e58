/*
 * Works out the raw levels of all eight pattern indices in one go: for each index a fresh digit
 * machine fills the analytical row and a fresh tabulator, started at x = 0, the difference row.
 * The result is kept in a function-local static, so later calls only return a reference to it.
 */
#include "pedals/tessary/PatternTables.h"

#include "pedals/tessary/DifferenceTabulator.h"
#include "pedals/tessary/DigitMachine.h"

#include <cstddef>

namespace
{
constexpr std::size_t at (int index)
{
    return static_cast<std::size_t> (index);
}

MachineProgram programFor (int patternIndex)
{
    const int half = static_cast<int> (PatternCatalogue::reciprocalDivisors.size());

    if (patternIndex < half)
        return makeReciprocalDigitsProgram (PatternCatalogue::reciprocalDivisors[at (patternIndex)]);

    // Index 5 takes entry 5 - 4 = 1, the square root of 3.
    return makeSquareRootDigitsProgram (PatternCatalogue::squareRootRadicands[at (patternIndex - half)]);
}

PatternTables build()
{
    PatternTables tables;

    for (int index = 0; index < PatternCatalogue::patternCount; ++index)
    {
        DigitMachine machine;
        machine.load (programFor (index));

        for (auto& level : tables.analytical[at (index)])
            level = static_cast<float> (machine.runToNextOutput().value_or (0) / 9.0);

        DifferenceTabulator tabulator;
        tabulator.initialise (PatternCatalogue::differencePolynomials[at (index)], 0);

        for (auto& level : tables.difference[at (index)])
        {
            // Read before advancing, so that entry 0 is p(0).
            level = static_cast<float> (tabulator.value() / 99.0);
            tabulator.advance();
        }
    }

    return tables;
}
} // namespace

const PatternTables& PatternTables::shared()
{
    // Initialised once, thread-safely, by whichever thread comes first.
    static const PatternTables tables = build();
    return tables;
}
