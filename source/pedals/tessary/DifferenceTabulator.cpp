#include "pedals/tessary/DifferenceTabulator.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace
{
// Horner's rule in wrapping 64-bit arithmetic, which matches two's complement signed
// results whenever they fit and never overflows into undefined behaviour.
std::int64_t evaluate (const Polynomial& polynomial, int degree, std::int64_t x)
{
    std::uint64_t accumulator = 0;
    for (int power = degree; power >= 0; --power)
        accumulator = accumulator * static_cast<std::uint64_t> (x)
                      + static_cast<std::uint64_t> (polynomial.coefficients[static_cast<std::size_t> (power)]);

    return static_cast<std::int64_t> (accumulator);
}
} // namespace

void DifferenceTabulator::initialise (const Polynomial& polynomial, std::int64_t startX)
{
    degree = static_cast<int> (std::clamp<std::int64_t> (polynomial.degree, -1, maxDegree));

    if (degree < 0)
        return;

    std::array<std::int64_t, maxDegree + 1> values {};
    for (int i = 0; i <= degree; ++i)
        values[static_cast<std::size_t> (i)] = evaluate (polynomial, degree, startX + i);

    // After i rounds of differencing, values[0] is the i-th forward difference at startX.
    for (int column = 0; column <= degree; ++column)
    {
        columns[static_cast<std::size_t> (column)] = DecimalWord::fromInt64 (values[0]);

        for (int k = 0; k < degree - column; ++k)
        {
            const auto index = static_cast<std::size_t> (k);
            values[index] = static_cast<std::int64_t> (static_cast<std::uint64_t> (values[index + 1])
                                                       - static_cast<std::uint64_t> (values[index]));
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
