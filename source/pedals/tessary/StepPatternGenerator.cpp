/*
 * Fills the two step-level tables for one pattern at a time. Binary steps are written directly as
 * 0 or 1; the other families copy raw levels from the shared tables, then stretch each table over
 * its own range. Between calls the "Difference" sequences keep a pattern index and a position per
 * table, so earlier calls decide what a generate call without restart yields.
 */
#include "pedals/tessary/StepPatternGenerator.h"

#include "pedals/tessary/PatternCatalogue.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace
{
// Tables whose range is at most this are played flat at mid level.
constexpr float flatRange = 0.01f;

constexpr std::size_t at (int index)
{
    return static_cast<std::size_t> (index);
}
} // namespace

void StepPatternGenerator::generate (int mode, int stepCount, float patternValue, bool restart)
{
    const int n = std::clamp (stepCount, 1, maxSteps);
    const int patternIndex = patternIndexFor (patternValue);

    if (mode == binaryMode)
    {
        // Skips the normalisation, which would turn a single step of 0 or 1 into 0.5.
        generateBinary (patternIndex, n);
        return;
    }

    if (mode == analyticalMode)
        generateAnalytical (patternIndex, n);
    else
        generateDifference (patternIndex, n, restart);

    normaliseBoth (n);
}

void StepPatternGenerator::generateDifferencePass (int stepCount, float patternValue, std::int64_t pass)
{
    const int n = std::clamp (stepCount, 1, maxSteps);
    const auto period = PatternTables::differencePeriod;

    // The sequences stand pass x n values after their starts (before them for a negative pass);
    // only that modulo the period counts.
    const auto passInPeriod = (pass % period + period) % period;
    // Reducing the pass first keeps the product to 99 x 16 = 1584 at most. Pass -1 with 16 steps
    // becomes 99, then offset 84 (-16 modulo 100), and the right table starts at 95.
    const auto offset = static_cast<int> (passInPeriod * n % period);
    differenceIndex = patternIndexFor (patternValue);
    differencePosition = { offset, (PatternCatalogue::rightDifferenceStart + offset) % period };

    generateDifference (differenceIndex, n, false);
    normaliseBoth (n);
}

float StepPatternGenerator::level (int tableIndex, int step) const
{
    assert (tableIndex >= 0 && tableIndex < tableCount && step >= 0 && step < maxSteps);
    return tables[at (tableIndex)][at (step)];
}

int StepPatternGenerator::patternIndexFor (float patternValue)
{
    if (! (patternValue > 0.0f)) // also catches NaN
        return 0;

    // Limited before the cast, since converting an infinite float to int is undefined. A value of
    // 1 then gives 7.999, index 7, and 0.5 gives 3.9995, index 3.
    const float limited = std::min (patternValue, 1.0f);
    return std::clamp (static_cast<int> (limited * 7.999f), 0, PatternCatalogue::patternCount - 1);
}

void StepPatternGenerator::generateBinary (int patternIndex, int stepCount)
{
    std::array<bool, maxSteps> on {};
    // Short patterns can be constant: index 1 is on at steps 0 and 1, so with two steps it becomes
    // off, on.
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
    const auto& digits = patternTables->analytical[at (patternIndex)];

    for (int t = 0; t < tableCount; ++t)
    {
        const auto first = digits.begin() + (t == 1 ? PatternCatalogue::rightDigitOffset : 0);
        std::copy (first, first + stepCount, tables[at (t)].begin());
    }
}

void StepPatternGenerator::generateDifference (int patternIndex, int stepCount, bool restart)
{
    // Without a restart patternIndex is ignored: a new pattern value waits for the next restart
    // while the old sequence runs on.
    if (restart)
    {
        differenceIndex = patternIndex;
        differencePosition = { 0, PatternCatalogue::rightDifferenceStart };
    }

    fillDifferenceTables (stepCount);
}

void StepPatternGenerator::fillDifferenceTables (int stepCount)
{
    for (int t = 0; t < tableCount; ++t)
    {
        auto& levels = tables[at (t)];

        // No sequence has been chosen yet; normalisation then turns these zeros into 0.5, and the
        // positions stay put.
        if (differenceIndex < 0)
        {
            std::fill (levels.begin(), levels.begin() + stepCount, 0.0f);
            continue;
        }

        const auto& values = patternTables->difference[at (differenceIndex)];
        auto& position = differencePosition[at (t)];

        for (int k = 0; k < stepCount; ++k)
        {
            levels[at (k)] = values[at (position)];
            position = position + 1 < PatternTables::differencePeriod ? position + 1 : 0;
        }
    }
}

void StepPatternGenerator::normaliseBoth (int stepCount)
{
    for (auto& levels : tables)
        normalise (levels, stepCount);
}

void StepPatternGenerator::normalise (LevelTable& levels, int stepCount)
{
    const auto first = levels.begin();
    const auto last = first + stepCount;
    const auto [lowest, highest] = std::minmax_element (first, last);
    const float lo = *lowest;
    const float range = *highest - lo;

    // Different raw levels are at least 1/99 (about 0.0101) apart, just above flatRange, so only
    // equal levels come out flat, which also avoids dividing by zero.
    if (range > flatRange)
        std::for_each (first, last, [lo, range] (float& level) { level = (level - lo) / range; });
    else
        std::fill (first, last, 0.5f);
}
