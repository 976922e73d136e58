#pragma once

#include "pedals/tessary/DecimalWord.h"

#include <array>
#include <cstdint>

/** p(x) = c0 + c1 x + ... + c7 x^7; coefficients above the degree are ignored. */
struct Polynomial
{
    std::int64_t degree = 0;
    std::array<std::int64_t, 8> coefficients {}; // c0 (constant term) to c7
};

/** Tabulates a polynomial by the method of finite differences: column 0 holds the current
    value, column i its i-th forward difference, and each advance is a chain of additions.
    The columns are exact modulo 10^31, so the last two digits stay exact indefinitely. */
class DifferenceTabulator
{
public:
    static constexpr int maxDegree = 7;

    /** Sets up the columns for p at startX. A degree above 7 is taken as 7; a negative
        degree is stored and leaves the columns as they are. */
    void initialise (const Polynomial& polynomial, std::int64_t startX);

    /** The two lowest decimal digits of the current value: 0 to 99, i.e. p(x) modulo 100. */
    int value() const;

    /** Moves from p(x) to p(x + 1). */
    void advance();

    int getDegree() const { return degree; }
    const DecimalWord& getColumn (int index) const;

private:
    int degree = 1;
    std::array<DecimalWord, maxDegree + 1> columns {};
};
