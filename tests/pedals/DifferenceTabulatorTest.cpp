/*
 * Runs a tabulator over consecutive whole x and checks the values modulo 100 that it reads out for
 * a polynomial. A test calls initialise() with a degree, the coefficients from the constant term
 * upwards and a start x, then alternates value() for the current x with advance() to the next.
 * Hand-worked lists cover the short runs. For the long ones residueModulo100() gives a second
 * answer by plain evaluation, so an error carried from one difference to the next would show.
 */
#include "pedals/tessary/DifferenceTabulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Reads before advancing, so the first entry belongs to the start x itself and the tabulator is
// left count steps further on.
std::vector<int> tabulate (DifferenceTabulator& tabulator, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
    {
        values.push_back (tabulator.value());
        tabulator.advance();
    }
    return values;
}

// p(x) modulo 100 by Horner's rule in residues, independent of the tabulator.
int residueModulo100 (const Polynomial& polynomial, std::uint64_t x)
{
    // Reducing x first keeps result * xr + coefficientResidue at or below 99 * 99 + 99 = 9900, so
    // neither a large x nor a high degree can overflow it.
    const std::uint64_t xr = x % 100;
    std::uint64_t result = 0;
    for (auto power = polynomial.degree; power >= 0; --power)
    {
        const auto coefficient = polynomial.coefficients[static_cast<std::size_t> (power)];
        // In C++ the remainder takes the dividend's sign: -11 % 100 is -11, and adding 100 before
        // the second % gives 89, while 13 still gives 13.
        const auto coefficientResidue = static_cast<std::uint64_t> (((coefficient % 100) + 100) % 100);
        result = (result * xr + coefficientResidue) % 100;
    }
    return static_cast<int> (result);
}
} // namespace

TEST (DifferenceTabulatorTest, StartsWithDegreeOneAndZeroColumns)
{
    const DifferenceTabulator tabulator;

    EXPECT_EQ (tabulator.getDegree(), 1);
    for (int i = 0; i <= DifferenceTabulator::maxDegree; ++i)
        EXPECT_EQ (tabulator.getColumn (i), DecimalWord {});
}

TEST (DifferenceTabulatorTest, SquareHoldsItsDifferencesAndWrapsAtOneHundred)
{
    DifferenceTabulator tabulator;
    // From x = 0 the squares run 0, 1, 4: the first difference is 1 and the second 2, which the
    // columns must hold before any advance.
    tabulator.initialise ({ 2, { 0, 0, 1 } }, 0);

    EXPECT_EQ (tabulator.getColumn (0), DecimalWord::fromInt64 (0));
    EXPECT_EQ (tabulator.getColumn (1), DecimalWord::fromInt64 (1));
    EXPECT_EQ (tabulator.getColumn (2), DecimalWord::fromInt64 (2));
    EXPECT_EQ (tabulate (tabulator, 13), (std::vector<int> { 0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 0, 21, 44 }));
}

TEST (DifferenceTabulatorTest, LinearStartsAtItsStartValue)
{
    DifferenceTabulator tabulator;
    tabulator.initialise ({ 1, { 5, 13 } }, 11);

    EXPECT_EQ (tabulate (tabulator, 6), (std::vector<int> { 48, 61, 74, 87, 0, 13 }));
}

TEST (DifferenceTabulatorTest, ConstantNeverChanges)
{
    DifferenceTabulator tabulator;
    tabulator.initialise ({ 0, { 1234, 99, 99 } }, 5);

    EXPECT_EQ (tabulate (tabulator, 4), (std::vector<int> { 34, 34, 34, 34 }));
}

TEST (DifferenceTabulatorTest, NegativeValuesReadAsTheirResidue)
{
    DifferenceTabulator tabulator;
    tabulator.initialise ({ 1, { -3, 1 } }, 0);

    EXPECT_EQ (tabulate (tabulator, 5), (std::vector<int> { 97, 98, 99, 0, 1 }));
}

TEST (DifferenceTabulatorTest, NegativeDegreeLeavesColumnsAlone)
{
    DifferenceTabulator tabulator;
    tabulator.initialise ({ 1, { 42, 1 } }, 0);
    // Degree -1 is taken over but the value 42 stays, and advancing then adds nothing; with degree
    // 1 still in force the run would read 42, 43, 44.
    tabulator.initialise ({ -1, { 7, 7 } }, 0);

    EXPECT_EQ (tabulator.getDegree(), -1);
    EXPECT_EQ (tabulate (tabulator, 3), (std::vector<int> { 42, 42, 42 }));
}

TEST (DifferenceTabulatorTest, MatchesDirectEvaluationForEveryDegree)
{
    const Polynomial polynomials[] = {
        { 1, { 5, 13 } },
        { 3, { 7, 3, 0, 1 } },
        { 5, { 3, 1, 0, 0, 0, 1 } },
        { 6, { 2, 0, 0, 1, 0, 0, 1 } },
        { 7, { -11, 4, -9, 0, 2, 0, -3, 5 } },
    };

    for (const auto& polynomial : polynomials)
        for (const std::int64_t start : { 0, 11, 250 })
        {
            DifferenceTabulator tabulator;
            tabulator.initialise (polynomial, start);

            for (std::int64_t x = start; x < start + 300; ++x, tabulator.advance())
                ASSERT_EQ (tabulator.value(), residueModulo100 (polynomial, static_cast<std::uint64_t> (x)))
                    << "degree " << polynomial.degree << ", start " << start << ", x " << x;
        }
}

TEST (DifferenceTabulatorTest, StaysExactFarBeyondTheWordRange)
{
    // x^7 passes 10^31 near x = 27000; the residues modulo 100 must stay exact regardless.
    const Polynomial polynomial { 7, { 1, 3, 0, 0, 0, 0, 0, 1 } };
    DifferenceTabulator tabulator;
    tabulator.initialise (polynomial, 0);

    for (std::uint64_t x = 0; x <= 1'000'000; ++x, tabulator.advance())
        ASSERT_EQ (tabulator.value(), residueModulo100 (polynomial, x)) << "x " << x;
}
