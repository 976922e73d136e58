#pragma once

#include "pedals/tessary/DifferenceTabulator.h"

#include <array>

/** What each of the eight pattern indices selects in each pattern family. */
namespace PatternCatalogue
{
inline constexpr int patternCount = 8;

/** "Analytical": indices 0 to 3 play the digits of 1/divisor, indices 4 to 7 those of the
    square root of the radicand. */
inline constexpr std::array<int, 4> reciprocalDivisors { 7, 13, 17, 19 };
inline constexpr std::array<int, 4> squareRootRadicands { 2, 3, 5, 7 };

/** The right "Analytical" table plays the same digits this many places later. */
inline constexpr int rightDigitOffset = 3;

/** "Difference": the polynomials whose last two digits are played, by index. */
inline constexpr std::array<Polynomial, patternCount> differencePolynomials { {
    { 1, { 5, 13, 0, 0, 0, 0, 0, 0 } }, // 13x + 5
    { 2, { 0, 0, 1, 0, 0, 0, 0, 0 } },  // x^2
    { 2, { 41, 1, 1, 0, 0, 0, 0, 0 } }, // x^2 + x + 41
    { 3, { 7, 3, 0, 1, 0, 0, 0, 0 } },  // x^3 + 3x + 7
    { 4, { 1, 3, 0, 0, 1, 0, 0, 0 } },  // x^4 + 3x + 1
    { 5, { 3, 1, 0, 0, 0, 1, 0, 0 } },  // x^5 + x + 3
    { 6, { 2, 0, 0, 1, 0, 0, 1, 0 } },  // x^6 + x^3 + 2
    { 7, { 1, 3, 0, 0, 0, 0, 0, 1 } },  // x^7 + 3x + 1
} };

/** The right "Difference" table starts this many values later (at p(11)). */
inline constexpr int rightDifferenceStart = 11;

/** "Binary": whether step k is on for the given index, from the bits of k. */
constexpr bool binaryStepIsOn (int patternIndex, int step)
{
    const bool b0 = (step & 1) != 0;
    const bool b1 = (step & 2) != 0;
    const bool b2 = (step & 4) != 0;
    const bool b3 = (step & 8) != 0;

    switch (patternIndex)
    {
        case 0: return b0;
        case 1: return ! b1;
        case 2: return b0 != b1;
        case 3: return b0 || b1;
        case 4: return b0 != b2;
        case 5: return b2 || (b0 && b1);
        case 6: return (b0 != b1) != b2;
        case 7: return (b0 != b2) || (b1 && b3);
        default: return false;
    }
}
} // namespace PatternCatalogue
