#include "pedals/tessary/StepPatternGenerator.h"

#include "pedals/tessary/PatternCatalogue.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace
{
// The right "Analytical" table plays the same digits this many places later.
constexpr int rightDigitOffset = 3;

// The right "Difference" table starts this many values later.
constexpr int rightDifferenceStart = 11;

// Tables whose range is at most this are played flat at mid level.
constexpr float flatRange = 0.01f;

constexpr std::size_t at (int index)
{
    return static_cast<std::size_t> (index);
}

MachineProgram programFor (int patternIndex)
{
    const int half = static_cast<int> (PatternCatalogue::reciprocalDivisors.size());

    if (patternIndex < half)
        return makeReciprocalDigitsProgram (PatternCatalogue::reciprocalDivisors[at (patternIndex)]);

    return makeSquareRootDigitsProgram (PatternCatalogue::squareRootRadicands[at (patternIndex - half)]);
}
} // namespace

void StepPatternGenerator::generate (int mode, int stepCount, float patternValue, bool restart)
{
    const int n = std::clamp (stepCount, 1, maxSteps);
    const int patternIndex = patternIndexFor (patternValue);

    if (mode == binaryMode)
    {
        generateBinary (patternIndex, n);
        return;
    }

    if (mode == analyticalMode)
        generateAnalytical (patternIndex, n);
    else
        generateDifference (patternIndex, n, restart);

    for (auto& levels : tables)
        normalise (levels, n);
}

float StepPatternGenerator::level (int tableIndex, int step) const
{
    assert (tableIndex >= 0 && tableIndex < tableCount && step >= 0 && step < maxSteps);
    return tables[at (tableIndex)][at (step)];
}

const float* StepPatternGenerator::table (int tableIndex) const
{
    assert (tableIndex >= 0 && tableIndex < tableCount);
    return tables[at (tableIndex)].data();
}

int StepPatternGenerator::patternIndexFor (float patternValue)
{
    if (! (patternValue > 0.0f)) // also catches NaN
        return 0;

    const float limited = std::min (patternValue, 1.0f);
    return std::clamp (static_cast<int> (limited * 7.999f), 0, PatternCatalogue::patternCount - 1);
}

void StepPatternGenerator::generateBinary (int patternIndex, int stepCount)
{
    std::array<bool, maxSteps> on {};
    bool allEqual = true;

    for (int k = 0; k < stepCount; ++k)
    {
        on[at (k)] = PatternCatalogue::binaryStepIsOn (patternIndex, k);
        allEqual = allEqual && on[at (k)] == on[0];
    }

    // A sequence that never changes would be inaudible as a pattern: alternate instead.
    if (stepCount > 1 && allEqual)
        for (int k = 0; k < stepCount; ++k)
            on[at (k)] = k % 2 == 1;

    for (auto& levels : tables)
        for (int k = 0; k < stepCount; ++k)
            levels[at (k)] = on[at (k)] ? 1.0f : 0.0f;
}

void StepPatternGenerator::generateAnalytical (int patternIndex, int stepCount)
{
    for (int t = 0; t < tableCount; ++t)
    {
        auto& machine = machines[at (t)];
        machine.load (programFor (patternIndex));

        if (t == 1)
            for (int skipped = 0; skipped < rightDigitOffset; ++skipped)
                machine.runToNextOutput();

        for (int k = 0; k < stepCount; ++k)
        {
            const int digit = machine.runToNextOutput().value_or (0);
            tables[at (t)][at (k)] = static_cast<float> (digit / 9.0);
        }
    }
}

void StepPatternGenerator::generateDifferencePass (int stepCount, float patternValue, std::int64_t pass)
{
    const int n = std::clamp (stepCount, 1, maxSteps);
    const auto& polynomial = PatternCatalogue::differencePolynomials[at (patternIndexFor (patternValue))];

    // Passes beyond 2^59 steps from the start wrap around (no song comes near).
    const auto start = static_cast<std::int64_t> (static_cast<std::uint64_t> (pass) * static_cast<std::uint64_t> (n));
    tabulators[0].initialise (polynomial, start);
    tabulators[1].initialise (polynomial, static_cast<std::int64_t> (static_cast<std::uint64_t> (start) + rightDifferenceStart));

    fillDifferenceTables (n);

    for (auto& levels : tables)
        normalise (levels, n);
}

void StepPatternGenerator::generateDifference (int patternIndex, int stepCount, bool restart)
{
    if (restart)
    {
        const auto& polynomial = PatternCatalogue::differencePolynomials[at (patternIndex)];
        tabulators[0].initialise (polynomial, 0);
        tabulators[1].initialise (polynomial, rightDifferenceStart);
    }

    fillDifferenceTables (stepCount);
}

void StepPatternGenerator::fillDifferenceTables (int stepCount)
{
    for (int t = 0; t < tableCount; ++t)
    {
        auto& tabulator = tabulators[at (t)];

        for (int k = 0; k < stepCount; ++k)
        {
            tables[at (t)][at (k)] = static_cast<float> (tabulator.value() / 99.0);
            tabulator.advance();
        }
    }
}

void StepPatternGenerator::normalise (LevelTable& levels, int stepCount)
{
    const auto first = levels.begin();
    const auto last = first + stepCount;
    const auto [lowest, highest] = std::minmax_element (first, last);
    const float lo = *lowest;
    const float range = *highest - lo;

    if (range > flatRange)
        std::for_each (first, last, [lo, range] (float& level) { level = (level - lo) / range; });
    else
        std::fill (first, last, 0.5f);
}
