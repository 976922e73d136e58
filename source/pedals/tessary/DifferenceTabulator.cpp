#include "pedals/tessary/DifferenceTabulator.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace
{
// Horner's rule modulo 10^31, the columns' own arithmetic: exact for any start, however far
// from 0 (a locate deep into a song starts the tabulator there directly).
DecimalWord evaluate (const Polynomial& polynomial, int degree, std::int64_t x)
{
    const auto word = DecimalWord::fromInt64 (x);
    DecimalWord accumulator;
    for (int power = degree; power >= 0; --power)
        accumulator = accumulator.multiply (word).add (DecimalWord::fromInt64 (polynomial.coefficients[static_cast<std::size_t> (power)]));

    return accumulator;
}
} // namespace

void DifferenceTabulator::initialise (const Polynomial& polynomial, std::int64_t startX)
{
    degree = static_cast<int> (std::clamp<std::int64_t> (polynomial.degree, -1, maxDegree));

    if (degree < 0)
        return;

    // Start values beyond the 64-bit range wrap around there (the caller never comes near it).
    std::array<DecimalWord, maxDegree + 1> values {};
    for (int i = 0; i <= degree; ++i)
        values[static_cast<std::size_t> (i)] = evaluate (polynomial, degree, static_cast<std::int64_t> (static_cast<std::uint64_t> (startX) + static_cast<std::uint64_t> (i)));

    // After i rounds of differencing, values[0] is the i-th forward difference at startX.
    for (int column = 0; column <= degree; ++column)
    {
        columns[static_cast<std::size_t> (column)] = values[0];

        for (int k = 0; k < degree - column; ++k)
        {
            const auto index = static_cast<std::size_t> (k);
            values[index] = values[index + 1].subtract (values[index]);
        }
    }
}

int DifferenceTabulator::value() const
{
    return columns[0].digit (0) + 10 * columns[0].digit (1);
}

void DifferenceTabulator::advance()
{
    // Ascending order: each column takes in the old contents of the column above it.
    for (int m = 0; m < degree; ++m)
    {
        const auto index = static_cast<std::size_t> (m);
        columns[index] = columns[index].add (columns[index + 1]);
    }
}

const DecimalWord& DifferenceTabulator::getColumn (int index) const
{
    assert (index >= 0 && index <= maxDegree);
    return columns[static_cast<std::size_t> (index)];
}
