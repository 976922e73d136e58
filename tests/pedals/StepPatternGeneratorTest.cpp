/*
 * Checks the step levels a pattern generator writes into its two tables, left and right, for a
 * mode, a step count and a pattern value that selects one of eight patterns. Expected levels come
 * from fixed rows, from known digits, from polynomial residues and from LiveMachines, which
 * computes the patterns anew at every call. "Difference" depends on the order of calls: restart
 * begins the sequences, and each later call goes on where the last one stopped, so those tests
 * make their passes in sequence. The other two modes give the same levels whatever came before.
 */
#include "pedals/tessary/StepPatternGenerator.h"

#include "pedals/tessary/DifferenceTabulator.h"
#include "pedals/tessary/DigitMachine.h"
#include "pedals/tessary/PatternCatalogue.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// The mode argument of generate(). Any other number must behave like difference, which a test
// below checks with 3, -1 and 17.
constexpr int binary = 0;
constexpr int analytical = 1;
constexpr int difference = 2;

constexpr float workedTolerance = 0.5e-4f; // worked levels are given to 4 places
// Not zero, because normalised() divides whole numbers once, while a level scaled to 0..1 before
// it is normalised picks up rounding of its own in the last bits.
constexpr float exactTolerance = 1e-6f;

// A pattern value in the middle of the given index's range.
float patternValueFor (int index)
{
    // The inverse of an index taken as the whole part of value * 7.999: index 3 gives 3.5 / 7.999
    // = 0.4376. The half keeps the value clear of both neighbours, so rounding cannot tip it over.
    return (static_cast<float> (index) + 0.5f) / 7.999f;
}

std::vector<float> levels (const StepPatternGenerator& generator, int table, int steps)
{
    std::vector<float> result;
    for (int k = 0; k < steps; ++k)
        result.push_back (generator.level (table, k));
    return result;
}

// Raw values scaled so that the lowest becomes 0 and the highest 1.
std::vector<float> normalised (const std::vector<int>& raw)
{
    // Needs at least two different values, since a flat list would divide by zero. The digits 1,
    // 4, 2, 8 become 0, 3/7 = 0.4286, 1/7 = 0.1429 and 1.
    const auto [lo, hi] = std::minmax_element (raw.begin(), raw.end());
    std::vector<float> result;
    for (const int value : raw)
        result.push_back (static_cast<float> (value - *lo) / static_cast<float> (*hi - *lo));
    return result;
}

// Compares only as many steps as expected holds, so an empty list checks nothing for that table.
void expectLevels (const StepPatternGenerator& generator, int table, const std::vector<float>& expected,
                   float tolerance)
{
    const auto actual = levels (generator, table, static_cast<int> (expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR (actual[k], expected[k], tolerance) << (table == 0 ? "left" : "right") << " step " << k;
}
} // namespace

TEST (StepPatternGeneratorTest, PatternIndexBoundaries)
{
    struct Case
    {
        float value;
        int index;
    };

    // The limits lie just above each eighth: 0.5 * 7.999 = 3.9995 is still index 3, while 0.501 *
    // 7.999 = 4.007 is index 4. Values outside 0..1 go to the nearest end. 1e30 and NaN have no
    // defined conversion to int, so they must be dealt with before one is made.
    const Case cases[] = {
        { 0.0f, 0 },
        { 0.125f, 0 },
        { 0.126f, 1 },
        { 0.5f, 3 },
        { 0.501f, 4 },
        { 0.875f, 6 },
        { 0.876f, 7 },
        { 1.0f, 7 },
        { -0.3f, 0 },
        { 1.7f, 7 },
        { 1.0e30f, 7 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StepPatternGenerator::patternIndexFor (c.value), c.index) << "value " << c.value;
}

// ---------------------------------------------------------------------------------- Binary

TEST (StepPatternGeneratorTest, BinaryRowsOverSixteenSteps)
{
    // Rows 0 to 6 repeat after eight steps. Only row 7 has a different second half, so it alone
    // shows that steps 8 to 15 are really read from the row.
    const int rows[8][16] = {
        { 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1 },
        { 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0 },
        { 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0 },
        { 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1 },
        { 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0 },
        { 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1 },
        { 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1 },
        { 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1 },
    };

    for (int index = 0; index < 8; ++index)
    {
        StepPatternGenerator generator;
        generator.generate (binary, 16, patternValueFor (index), true);

        for (int table = 0; table < 2; ++table)
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ (generator.level (table, k), static_cast<float> (rows[index][k]))
                    << "index " << index << ", table " << table << ", step " << k;
    }
}

TEST (StepPatternGeneratorTest, BinaryShortPatternsTakeTheRowStartOrAlternate)
{
    struct Case
    {
        int index;
        int steps;
        std::vector<float> expected;
    };

    // Two steps of row 1 or row 5 would be flat and leave nothing to hear, so 0, 1 takes their
    // place. Four steps of row 1 hold both values already and stay 1, 1, 0, 0.
    const Case cases[] = {
        { 0, 8, { 0, 1, 0, 1, 0, 1, 0, 1 } },
        { 1, 4, { 1, 1, 0, 0 } },
        { 1, 2, { 0, 1 } }, // raw 1, 1
        { 5, 2, { 0, 1 } }, // raw 0, 0
        { 3, 2, { 0, 1 } },
        { 7, 4, { 0, 1, 0, 1 } },
        { 1, 1, { 1 } }, // a single step never alternates
        { 5, 1, { 0 } },
    };

    for (const auto& c : cases)
    {
        StepPatternGenerator generator;
        generator.generate (binary, c.steps, patternValueFor (c.index), true);

        EXPECT_EQ (levels (generator, 0, c.steps), c.expected) << "index " << c.index << ", steps " << c.steps;
        EXPECT_EQ (levels (generator, 1, c.steps), c.expected) << "index " << c.index << ", steps " << c.steps;
    }
}

// ------------------------------------------------------------------------------ Analytical

TEST (StepPatternGeneratorTest, AnalyticalDigitsOfAllEightNumbers)
{
    struct Case
    {
        const char* number;
        std::vector<int> left;
        std::vector<int> right;
    };

    // The right table starts three digits after the left: 1/7 runs 1, 4, 2, 8 on the left and from
    // the 8 on the right. Reciprocals begin after the decimal point, roots with the digit before
    // it. The right list for 1/19 ends in 0 because its 18-digit period starts over there.
    const Case cases[8] = {
        { "1/7", { 1, 4, 2, 8, 5, 7, 1, 4, 2, 8, 5, 7, 1, 4, 2, 8 }, { 8, 5, 7, 1, 4, 2, 8, 5, 7, 1, 4, 2, 8, 5, 7, 1 } },
        { "1/13", { 0, 7, 6, 9, 2, 3, 0, 7, 6, 9, 2, 3, 0, 7, 6, 9 }, { 9, 2, 3, 0, 7, 6, 9, 2, 3, 0, 7, 6, 9, 2, 3, 0 } },
        { "1/17", { 0, 5, 8, 8, 2, 3, 5, 2, 9, 4, 1, 1, 7, 6, 4, 7 }, { 8, 2, 3, 5, 2, 9, 4, 1, 1, 7, 6, 4, 7, 0, 5, 8 } },
        { "1/19", { 0, 5, 2, 6, 3, 1, 5, 7, 8, 9, 4, 7, 3, 6, 8, 4 }, { 6, 3, 1, 5, 7, 8, 9, 4, 7, 3, 6, 8, 4, 2, 1, 0 } },
        { "sqrt 2", { 1, 4, 1, 4, 2, 1, 3, 5, 6, 2, 3, 7, 3, 0, 9, 5 }, { 4, 2, 1, 3, 5, 6, 2, 3, 7, 3, 0, 9, 5, 0, 4, 8 } },
        { "sqrt 3", { 1, 7, 3, 2, 0, 5, 0, 8, 0, 7, 5, 6, 8, 8, 7, 7 }, { 2, 0, 5, 0, 8, 0, 7, 5, 6, 8, 8, 7, 7, 2, 9, 3 } },
        { "sqrt 5", { 2, 2, 3, 6, 0, 6, 7, 9, 7, 7, 4, 9, 9, 7, 8, 9 }, { 6, 0, 6, 7, 9, 7, 7, 4, 9, 9, 7, 8, 9, 6, 9, 6 } },
        { "sqrt 7", { 2, 6, 4, 5, 7, 5, 1, 3, 1, 1, 0, 6, 4, 5, 9, 0 }, { 5, 7, 5, 1, 3, 1, 1, 0, 6, 4, 5, 9, 0, 5, 9, 0 } },
    };

    for (int index = 0; index < 8; ++index)
    {
        SCOPED_TRACE (cases[index].number);
        StepPatternGenerator generator;
        generator.generate (analytical, 16, patternValueFor (index), true);

        expectLevels (generator, 0, normalised (cases[index].left), exactTolerance);
        expectLevels (generator, 1, normalised (cases[index].right), exactTolerance);
    }
}

TEST (StepPatternGeneratorTest, AnalyticalWorkedExamples)
{
    struct Case
    {
        float patternValue;
        int steps;
        std::vector<float> left;
        std::vector<float> right;
    };

    // Each table is scaled by its own lowest and highest digit among the steps in use. Pattern 0.5
    // is 1/19: over four steps the left digits 0, 5, 2, 6 are divided by 6, while the right ones
    // 6, 3, 1, 5 lose 1 and are divided by 5. Pattern 0.8 is the root of 5, whose left digits 2, 2
    // have no range and give 0.5.
    const Case cases[] = {
        { 0.0f, 8, { 0, 0.4286f, 0.1429f, 1, 0.5714f, 0.8571f, 0, 0.4286f }, { 1, 0.5714f, 0.8571f, 0, 0.4286f, 0.1429f, 1, 0.5714f } },
        { 0.5f, 4, { 0, 0.8333f, 0.3333f, 1 }, { 1, 0.4f, 0, 0.8f } },
        { 0.501f, 8, { 0, 0.75f, 0, 0.75f, 0.25f, 0, 0.5f, 1 }, { 0.6f, 0.2f, 0, 0.4f, 0.8f, 1, 0.2f, 0.4f } },
        { 0.8f, 2, { 0.5f, 0.5f }, { 1, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "pattern " << c.patternValue << ", steps " << c.steps);
        StepPatternGenerator generator;
        generator.generate (analytical, c.steps, c.patternValue, true);

        expectLevels (generator, 0, c.left, workedTolerance);
        expectLevels (generator, 1, c.right, workedTolerance);
    }
}

TEST (StepPatternGeneratorTest, AnalyticalStartsAfreshEveryCall)
{
    StepPatternGenerator generator;
    generator.generate (analytical, 16, patternValueFor (6), true);
    const auto firstLeft = levels (generator, 0, 16);
    const auto firstRight = levels (generator, 1, 16);

    generator.generate (analytical, 16, patternValueFor (2), true);
    // No restart is asked for, and another number was generated in between; the digits must still
    // begin at the first one.
    generator.generate (analytical, 16, patternValueFor (6), false);

    EXPECT_EQ (levels (generator, 0, 16), firstLeft);
    EXPECT_EQ (levels (generator, 1, 16), firstRight);
}

// ------------------------------------------------------------------------------ Difference

TEST (StepPatternGeneratorTest, DifferenceWorkedPasses)
{
    struct Pass
    {
        std::vector<float> left;
        std::vector<float> right;
    };

    struct Case
    {
        const char* polynomial;
        int index;
        int steps;
        std::vector<Pass> passes;
    };

    // For 13x + 5 the left table starts at x = 0 with 5, 18, 31 up to 96, so its second level is
    // 13 / 91 = 0.1429. The right starts at x = 11, where 148 leaves 48, and its range is 0 to 87:
    // 48 / 87 = 0.5517. The second pass goes on at x = 8 and x = 19. There the right residues are
    // 52, 65, 78 and so on, each 4 higher than before, so normalising gives the same levels again.
    const Case cases[] = {
        { "13x + 5", 0, 8, { { { 0, 0.1429f, 0.2857f, 0.4286f, 0.5714f, 0.7143f, 0.8571f, 1 }, { 0.5517f, 0.7011f, 0.8506f, 1, 0, 0.1494f, 0.2989f, 0.4483f } }, { { 0.1034f, 0.2529f, 0.4023f, 0.5517f, 0.7011f, 0.8506f, 1, 0 }, { 0.5517f, 0.7011f, 0.8506f, 1, 0, 0.1494f, 0.2989f, 0.4483f } } } },
        { "x^2 + x + 41", 2, 4, { { { 0, 0.1667f, 0.5f, 1 }, { 0.6757f, 1, 0, 0.3784f } }, { { 0, 0.2778f, 0.6111f, 1 }, { 0.9714f, 0, 0.4857f, 1 } } } },
        { "x^2", 1, 16, { { normalised ({ 0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 0, 21, 44, 69, 96, 25 }), {} } } },
    };

    for (const auto& c : cases)
    {
        StepPatternGenerator generator;

        for (std::size_t pass = 0; pass < c.passes.size(); ++pass)
        {
            SCOPED_TRACE (testing::Message() << c.polynomial << ", pass " << pass);
            generator.generate (difference, c.steps, patternValueFor (c.index), pass == 0);

            expectLevels (generator, 0, c.passes[pass].left, workedTolerance);
            expectLevels (generator, 1, c.passes[pass].right, workedTolerance);
        }
    }
}

TEST (StepPatternGeneratorTest, DifferenceFollowsEveryPolynomialOverSeveralPasses)
{
    struct Case
    {
        int degree;
        std::array<std::int64_t, 8> coefficients;
    };

    // Indices 0 to 7: 13x + 5, x^2, x^2 + x + 41, x^3 + 3x + 7, x^4 + 3x + 1, x^5 + x + 3,
    // x^6 + x^3 + 2, x^7 + 3x + 1.
    const Case polynomials[8] = {
        { 1, { 5, 13 } },
        { 2, { 0, 0, 1 } },
        { 2, { 41, 1, 1 } },
        { 3, { 7, 3, 0, 1 } },
        { 4, { 1, 3, 0, 0, 1 } },
        { 5, { 3, 1, 0, 0, 0, 1 } },
        { 6, { 2, 0, 0, 1, 0, 0, 1 } },
        { 7, { 1, 3, 0, 0, 0, 0, 0, 1 } },
    };

    // The residue stays below 100 after each round and the coefficients here are small and not
    // negative, so int is wide enough and no sign needs correcting.
    auto residue = [] (const Case& p, int x) {
        int result = 0;
        for (int power = p.degree; power >= 0; --power)
            result = (result * (x % 100) + static_cast<int> (p.coefficients[static_cast<std::size_t> (power)])) % 100;
        return result;
    };

    const int steps = 8;

    for (int index = 0; index < 8; ++index)
    {
        StepPatternGenerator generator;

        for (int pass = 0; pass < 3; ++pass)
        {
            generator.generate (difference, steps, patternValueFor (index), pass == 0);

            for (int table = 0; table < 2; ++table)
            {
                // Each pass uses up steps values in either table, so the right table's third pass
                // (pass = 2) covers x = 11 + 16 = 27 to 34.
                const int start = (table == 0 ? 0 : 11) + pass * steps;
                std::vector<int> raw;
                for (int k = 0; k < steps; ++k)
                    raw.push_back (residue (polynomials[index], start + k));

                SCOPED_TRACE (testing::Message() << "index " << index << ", pass " << pass);
                expectLevels (generator, table, normalised (raw), exactTolerance);
            }
        }
    }
}

TEST (StepPatternGeneratorTest, DifferenceRestartReturnsToTheStart)
{
    StepPatternGenerator generator;
    generator.generate (difference, 8, 0.0f, true);
    const auto firstLeft = levels (generator, 0, 8);
    const auto firstRight = levels (generator, 1, 8);

    generator.generate (difference, 8, 0.0f, false);
    // The pass without restart has to differ, or the comparison after the next restart would prove
    // nothing.
    ASSERT_NE (levels (generator, 0, 8), firstLeft);

    generator.generate (difference, 8, 0.0f, true);
    EXPECT_EQ (levels (generator, 0, 8), firstLeft);
    EXPECT_EQ (levels (generator, 1, 8), firstRight);
}

TEST (StepPatternGeneratorTest, ModesOtherThanBinaryAndAnalyticalAreDifference)
{
    for (const int mode : { 3, -1, 17 })
    {
        StepPatternGenerator reference;
        StepPatternGenerator other;
        reference.generate (difference, 16, patternValueFor (3), true);
        other.generate (mode, 16, patternValueFor (3), true);

        EXPECT_EQ (levels (other, 0, 16), levels (reference, 0, 16)) << "mode " << mode;
        EXPECT_EQ (levels (other, 1, 16), levels (reference, 1, 16)) << "mode " << mode;
    }
}

// ----------------------------------------------------------------------------- All modes

TEST (StepPatternGeneratorTest, SingleStepIsFlatInNormalisedModes)
{
    for (const int mode : { analytical, difference })
        for (int index = 0; index < 8; ++index)
        {
            StepPatternGenerator generator;
            generator.generate (mode, 1, patternValueFor (index), true);

            // One value has no range to scale by; the middle level stands in for 0 / 0.
            EXPECT_EQ (generator.level (0, 0), 0.5f) << "mode " << mode << ", index " << index;
            EXPECT_EQ (generator.level (1, 0), 0.5f) << "mode " << mode << ", index " << index;
        }
}

TEST (StepPatternGeneratorTest, StepCountIsLimitedAndLaterEntriesKeepTheirLevels)
{
    struct Case
    {
        int mode;
        int steps;
        int filled;
    };

    // Counts are held to 1..16, so 0 and -3 fill one step and 40 fills sixteen.
    const Case cases[] = {
        { binary, 4, 4 },
        { analytical, 2, 2 },
        { difference, 8, 8 },
        { analytical, 0, 1 },
        { difference, -3, 1 },
        { binary, 40, 16 },
    };

    for (const auto& c : cases)
    {
        StepPatternGenerator generator;
        // Fills all sixteen entries with another pattern first, so that any entry written beyond
        // the step count shows as a change from before. The reference generator supplies the
        // entries that should be new.
        generator.generate (analytical, 16, patternValueFor (2), true);
        const auto before = levels (generator, 1, 16);

        StepPatternGenerator reference;
        reference.generate (c.mode, c.filled, patternValueFor (5), true);

        generator.generate (c.mode, c.steps, patternValueFor (5), true);

        SCOPED_TRACE (testing::Message() << "mode " << c.mode << ", steps " << c.steps);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (generator.level (1, k), k < c.filled ? reference.level (1, k) : before[static_cast<std::size_t> (k)])
                << "step " << k;
    }
}

// ------------------------------------------------------------------- The machines, run live

namespace
{
/** The pattern families straight from their machines, run at every call: a fresh digit machine
    per table for "Analytical", two tabulators kept from call to call for "Difference". The
    generator, which reads tables the machines filled once, must give the same levels to the bit. */
class LiveMachines
{
public:
    void generate (int mode, int stepCount, float patternValue, bool restart)
    {
        const int n = std::clamp (stepCount, 1, 16);
        const int index = StepPatternGenerator::patternIndexFor (patternValue);

        if (mode == binary)
        {
            // Returns before the normalising at the end, which would turn a single step of 1 into
            // 0.5.
            reference.generate (mode, n, patternValue, restart); // "Binary" has no machine
            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < n; ++k)
                    tables[static_cast<std::size_t> (t)][static_cast<std::size_t> (k)] = reference.level (t, k);
            return;
        }

        if (mode == analytical)
        {
            for (int t = 0; t < 2; ++t)
            {
                DigitMachine machine;
                // Indices 0 to 3 are reciprocals and 4 to 7 square roots, hence index - 4 for the
                // second list.
                machine.load (index < 4 ? makeReciprocalDigitsProgram (PatternCatalogue::reciprocalDivisors[static_cast<std::size_t> (index)])
                                        : makeSquareRootDigitsProgram (PatternCatalogue::squareRootRadicands[static_cast<std::size_t> (index - 4)]));
                // The condition on t lets only the right table drop three digits, so 1/7 starts
                // there with its fourth digit, 8.
                for (int skipped = 0; t == 1 && skipped < 3; ++skipped)
                    machine.runToNextOutput();
                for (int k = 0; k < n; ++k)
                    tables[static_cast<std::size_t> (t)][static_cast<std::size_t> (k)] = static_cast<float> (machine.runToNextOutput().value_or (0) / 9.0);
            }
        }
        else
        {
            // The pattern index counts only at a restart. Without one, the tabulators go on with
            // the polynomial they have, even if patternValue now selects another. Before the first
            // restart their columns are zero, so every value is 0 and the levels come out as 0.5.
            if (restart)
                for (int t = 0; t < 2; ++t)
                    tabulators[static_cast<std::size_t> (t)].initialise (PatternCatalogue::differencePolynomials[static_cast<std::size_t> (index)], t == 0 ? 0 : 11);

            for (int t = 0; t < 2; ++t)
                for (int k = 0; k < n; ++k)
                {
                    tables[static_cast<std::size_t> (t)][static_cast<std::size_t> (k)] = static_cast<float> (tabulators[static_cast<std::size_t> (t)].value() / 99.0);
                    // Advances once per step in use, so after a call with 4 steps a call with 8
                    // goes on at the fifth value.
                    tabulators[static_cast<std::size_t> (t)].advance();
                }
        }

        for (auto& levels : tables)
        {
            // Looks at the first n entries only; those behind them still hold levels from earlier,
            // longer patterns.
            const auto [lo, hi] = std::minmax_element (levels.begin(), levels.begin() + n);
            // Copied out because lo and hi point into levels: the loop overwrites the entries they
            // refer to, and later steps would be scaled by changed limits.
            const float low = *lo, range = *hi - *lo;
            // The smallest real difference is 1 / 99 = 0.0101 for residues and 1 / 9 for digits,
            // so 0.01 separates a flat pattern from any that moves.
            for (int k = 0; k < n; ++k)
                levels[static_cast<std::size_t> (k)] = range > 0.01f ? (levels[static_cast<std::size_t> (k)] - low) / range : 0.5f;
        }
    }

    float level (int table, int step) const { return tables[static_cast<std::size_t> (table)][static_cast<std::size_t> (step)]; }

private:
    StepPatternGenerator reference;
    // Kept between calls, since a "Difference" pattern without restart depends on all the steps
    // taken since the last one.
    std::array<DifferenceTabulator, 2> tabulators;
    std::array<std::array<float, 16>, 2> tables {};
};

void expectSameBits (const StepPatternGenerator& generator, const LiveMachines& live, int steps)
{
    for (int table = 0; table < 2; ++table)
        for (int k = 0; k < steps; ++k)
        {
            // Comparing bytes is stricter than ==, which would accept -0 for 0.
            const float expected = live.level (table, k), actual = generator.level (table, k);
            ASSERT_EQ (std::memcmp (&expected, &actual, sizeof (float)), 0)
                << (table == 0 ? "left" : "right") << " step " << k << ": " << generator.level (table, k) << ", machines " << live.level (table, k);
        }
}
} // namespace

// Every call a host's settings can make, in a long mixed run and in long "Difference" runs well
// past the sequences' period of 100, from a generator that has never been restarted too.
TEST (StepPatternGeneratorTest, TablesMatchTheMachinesRunLiveToTheBit)
{
    StepPatternGenerator generator;
    LiveMachines live;
    // The fixed seed repeats the same calls on every run, so a failing call number can be
    // reproduced.
    std::mt19937 dice (27);
    const auto below = [&dice] (int n) { return std::uniform_int_distribution<int> (0, n - 1) (dice); };

    for (int call = 0; call < 4000; ++call)
    {
        // The first call continues a "Difference" pattern that was never started.
        const int mode = call == 0 ? difference : below (3);
        const int steps = 1 << below (5);
        const float patternValue = std::uniform_real_distribution<float> (0.0f, 1.0f) (dice);
        // About one later call in four restarts. The others often change the pattern or step count
        // in mid-sequence, where the generator's remembered position has to match the tabulators'.
        const bool restart = call > 0 && below (4) == 0;

        SCOPED_TRACE (testing::Message() << "call " << call << ": mode " << mode << ", steps " << steps << ", pattern " << patternValue << ", restart " << restart);
        generator.generate (mode, steps, patternValue, restart);
        live.generate (mode, steps, patternValue, restart);
        expectSameBits (generator, live, std::clamp (steps, 1, 16));
    }

    // Even with one step, 160 passes go beyond the period of 100. Three steps do not divide 100,
    // so a pass can straddle its end: pass 33 covers x = 99, 100 and 101 on the left.
    for (int index = 0; index < 8; ++index)
        for (const int steps : { 1, 2, 3, 4, 8, 16 })
        {
            StepPatternGenerator fresh;
            LiveMachines freshLive;

            for (int pass = 0; pass < 160; ++pass)
            {
                SCOPED_TRACE (testing::Message() << "index " << index << ", steps " << steps << ", pass " << pass);
                fresh.generate (difference, steps, patternValueFor (index), pass == 0);
                freshLive.generate (difference, steps, patternValueFor (index), pass == 0);
                expectSameBits (fresh, freshLive, steps);
            }
        }
}

TEST (StepPatternGeneratorTest, DifferencePassAtOnceIsTheRestartAndThatManyPasses)
{
    for (int index = 0; index < 8; ++index)
        for (const int steps : { 1, 4, 16, 7 })
        {
            StepPatternGenerator stepwise;
            stepwise.generate (difference, steps, patternValueFor (index), true);

            for (std::int64_t pass = 0; pass < 230; ++pass)
            {
                if (pass > 0)
                    stepwise.generate (difference, steps, patternValueFor (index), false);

                StepPatternGenerator direct;
                // Leaves levels of a different pattern and mode behind, so the pass asked for next
                // cannot come out right from what the generator already held.
                direct.generate (analytical, 16, patternValueFor (7 - index), true);
                direct.generateDifferencePass (steps, patternValueFor (index), pass);

                SCOPED_TRACE (testing::Message() << "index " << index << ", steps " << steps << ", pass " << pass);
                ASSERT_EQ (levels (direct, 0, steps), levels (stepwise, 0, steps));
                ASSERT_EQ (levels (direct, 1, steps), levels (stepwise, 1, steps));

                // And both go on alike.
                auto next = stepwise;
                // Steps a copy, because stepwise itself must stay at this pass for the next turn
                // of the loop.
                next.generate (difference, steps, patternValueFor (index), false);
                // Besides the levels, generateDifferencePass() must leave the polynomial and the
                // position after the pass, or this call would go on from somewhere else.
                direct.generate (difference, steps, patternValueFor (index), false);
                ASSERT_EQ (levels (direct, 0, steps), levels (next, 0, steps));
                ASSERT_EQ (levels (direct, 1, steps), levels (next, 1, steps));
            }
        }

    // A pass far beyond any run's length costs the same and lands in the period.
    StepPatternGenerator far, near;
    // 10^12 is a multiple of 25, so the remainder is pass 7. Its left table starts at value 7 * 16
    // = 112, which is x = 12 within the period of 100.
    far.generateDifferencePass (16, patternValueFor (7), 1'000'000'000'007);
    near.generateDifferencePass (16, patternValueFor (7), 1'000'000'000'007 % 25); // 16 x 25 = 400 values: whole periods
    EXPECT_EQ (levels (far, 0, 16), levels (near, 0, 16));
    EXPECT_EQ (levels (far, 1, 16), levels (near, 1, 16));
}

// ---------------------------------------------------------------------------- Allocation

TEST (StepPatternGeneratorTest, GenerationAllocatesNothing)
{
    StepPatternGenerator generator;
    const RealtimeProbe probe;

    // Goes through every mode, step count and index, restarted and continued. A trace message
    // inside these loops would allocate by itself and spoil the count.
    for (const int mode : { binary, analytical, difference })
        for (const int steps : { 1, 2, 4, 8, 16 })
            for (int index = 0; index < 8; ++index)
                for (const bool restart : { true, false })
                {
                    generator.generate (mode, steps, patternValueFor (index), restart);
                    // Spreads the passes from 0 to 259, so most start well beyond the first
                    // period.
                    generator.generateDifferencePass (steps, patternValueFor (index), index * 37);
                }

    EXPECT_TRUE (probe.counted().isClean()) << probe.counted();
}
