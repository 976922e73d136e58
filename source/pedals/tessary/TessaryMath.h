#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

/** The engine's own single-precision elementary functions, correctly rounded: each result is the
    float nearest to the exact mathematical value, for every float of the function's domain.

    Why our own: the C libraries of Linux and Windows round their float functions differently
    now and then (neither promises the nearest float), which would make the same input render
    to slightly different audio on each. A correctly rounded function has exactly one right
    answer, so the results are the same wherever the engine is built: x86-64 with SSE2
    arithmetic, no FMA contraction, the default round-to-nearest mode, and nothing taken from
    the C library inside the domains.

    Each domain covers the arguments the engine computes (stated at each function), with margin.
    Outside it, and for NaN and infinities, a function falls back to the C library's double
    function rounded to float, which is right nearly always but not provably.

    How each function works: a branch-free double-precision evaluation whose relative error is
    below 2^-50 (an approximation error of 2^-53 or less, plus a few roundings), then a test that
    everything within 2^-47 of that value rounds to the same float. Only when it does not (for
    one or two arguments in ten million) is the result recomputed with double-double arithmetic,
    good to about 2^-100, far closer than any float of these domains lies to a rounding boundary.
    tools/check-math/CheckMath.cpp compares every float of every domain with the correctly
    rounded value; tools/check-math/derive-coefficients.py derives every constant below.

    Subnormal arguments and results are handled exactly like the rest. With denormals flushed
    to zero (as on the audio thread), subnormal arguments count as zeros and subnormal results
    become zeros. */
namespace tessaryMath
{
/** tan x for x = pi f / sampleRate, f from 250 Hz up to the lower of 5657 Hz and 0.45 of the
    sample rate, at rates from 8 kHz to 768 kHz: x from 1.02e-3 to 1.4137; the domain reaches
    down to 2^-14 (0.61e-4) for rates far beyond any host's. */
inline constexpr float tanLowest = 0x1p-14f, tanHighest = 1.414f;

/** 2^x for x = 4.5 ((p - 1/2) depth + 1/2) with p and depth in [0, 1]: x from 0 to 4.5. */
inline constexpr float exp2Lowest = 0.0f, exp2Highest = 4.5f;

/** e^x for x = -1 / (sampleRate h) with h from 2 ms to 0.875 s at 8 kHz to 768 kHz: x from
    -0.0625 to -1.5e-6; the domain is [-1/8, 0]. */
inline constexpr float expLowest = -0.125f, expHighest = 0.0f;

/** 60^x and d^1.3f take their argument in [0, 1]. */
inline constexpr float pow60Lowest = 0.0f, pow60Highest = 1.0f;
inline constexpr float pow1p3Lowest = 0.0f, pow1p3Highest = 1.0f;

/** sin and cos of a phase times 6.2831855f (2 pi as a float), the phase in [0, 1): the domain is
    [0, 6.2831855f]. */
inline constexpr float sinCosLowest = 0.0f, sinCosHighest = 6.2831855f;

namespace detail
{
/** A number as an unevaluated sum hi + lo with |lo| at most half an ulp of hi: 106 bits. */
struct DoubleDouble
{
    double hi, lo;
};

// clang-format off
// Printed by tools/check-math/derive-coefficients.py: minimax fits of the relative error,
// coefficients lowest degree first. Largest relative error with the coefficients as doubles:
//   tan z = z P(z^2) / Q(z^2), 0 < z <= 0.7854       2^-58.3
//   sin z = z + z^3 S(z^2), 0 < z <= 0.786           2^-61.6
//   cos z = 1 + z^2 C(z^2), 0 < z <= 0.786           2^-59.2
//   2^r = 1 + r E(r), |r| <= 1/2 + 2^-26             2^-58.4
//   e^x = 1 + x F(x), -1/8 <= x < 0                  2^-61.4
//   y log2 m = u K(u^2), 0 < u <= 0.17158            2^-54.2
inline constexpr double tanNumerator[] = { 0x1.0000000000000p+0, -0x1.0c475c6db75d5p-3, 0x1.98c021bc31461p-9, -0x1.7668723dc3496p-17, -0x1.338194504df4ap-26 };
inline constexpr double tanDenominator[] = { 0x1.0000000000000p+0, -0x1.db79038c31040p-2, 0x1.926a394558626p-6, -0x1.0c7e798031f3cp-12 };
inline constexpr double sinPolynomial[] = { -0x1.5555555555555p-3, 0x1.1111111111069p-7, -0x1.a01a019ffe3bep-13, 0x1.71de3a337d522p-19, -0x1.ae642c109df84p-26, 0x1.61098cdb8e9c7p-33, -0x1.9fe2379228824p-41 };
inline constexpr double cosPolynomial[] = { -0x1.0000000000000p-1, 0x1.555555555554bp-5, -0x1.6c16c16c14f58p-10, 0x1.a01a019c7e991p-16, -0x1.27e4f7e6894d0p-22, 0x1.1ee9d4c2b4090p-29, -0x1.8fa30aa8294d3p-37 };
inline constexpr double exp2Polynomial[] = { 0x1.62e42fefa39efp-1, 0x1.ebfbdff82c58ep-3, 0x1.c6b08d704a1d5p-5, 0x1.3b2ab6fba5155p-7, 0x1.5d87fe7874182p-10, 0x1.430912f76a3a1p-13, 0x1.ffcbfd4aa17f2p-17, 0x1.62c026dd2fb78p-20, 0x1.b5232e90d358dp-24, 0x1.e4bc9fd1fcc6ap-28, 0x1.ec77a1598b3ebp-32, 0x1.df7da9267aa86p-36 };
inline constexpr double expPolynomial[] = { 0x1.0000000000000p+0, 0x1.fffffffffff1bp-2, 0x1.5555555545dd7p-3, 0x1.555555489890dp-5, 0x1.11110bbbb2e05p-7, 0x1.6c14412e675b7p-10, 0x1.9f6f78cf9af98p-13, 0x1.87e63946f3a8ep-16 };
inline constexpr double powerLogPolynomial[] = { 0x1.e020ff10df12dp+1, 0x1.4015ff60940bdp+0, 0x1.801a65a9e70a8p-1, 0x1.125bfd44caab5p-1, 0x1.aac9a02dbca52p-2, 0x1.5ce1059cc1063p-2, 0x1.2e7a8978d1b7ap-2, 0x1.96034a355281cp-3 };
// pi/2 = halfPi1 + halfPi2 + halfPi3 + O(2^-160); halfPi1 has 50 significant bits, so k halfPi1 is exact for k < 8
inline constexpr double halfPi1 = 0x1.921fb54442d18p+0, halfPi2 = 0x1.1a62633145c07p-54, halfPi3 = -0x1.f1976b7ed8fbcp-110;
inline constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
// log2 60 = log2Of60High + log2Of60Low + O(2^-80); log2Of60High has 29 significant bits, so x times it is exact
inline constexpr double log2Of60High = 0x1.7a0a7ee000000p+2, log2Of60Low = -0x1.6cfbb4c673b45p-28;
inline constexpr DoubleDouble log2Of60 { 0x1.7a0a7eda4c113p+2, -0x1.8ce768a23f185p-53 };
inline constexpr DoubleDouble ln2 { 0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56 };
inline constexpr DoubleDouble log2OfE { 0x1.71547652b82fep+0, 0x1.777d0ffda0d24p-56 };
inline constexpr double sqrtTwo = 0x1.6a09e667f3bcdp+0;
// Nearest approach of a float in [0, 2 pi] to a nonzero multiple of pi/2: 2^-26.3
// clang-format on

/** The exponent of pow1p3: the float 1.3f, which is 5452595 / 2^22 = 1.2999999523162841796875
    exactly, as the engine's single-precision pow (d, 1.3f) takes it. */
inline constexpr double pow1p3Exponent = static_cast<double> (1.3f);

/** Adding 1.5 * 2^52 to a double below 2^51 in magnitude rounds it to an integer (to nearest,
    ties to even) without any conversion instruction, which SSE2 lacks for 64-bit integers;
    the integer then sits in the low bits of the sum, in two's complement. */
inline constexpr double roundingShift = 0x1.8p52;

/** The relative distance, around a double result, inside which every value must round to
    the same float before the result is trusted. Every evaluation below has a relative error
    under 2^-50 (each states its own budget; the checker measures the largest), so this
    leaves a factor of eight, while the rounding test still sends only one or two arguments in
    ten million to the slow path. A power of two, so that y * tolerance is exact. */
inline constexpr double tolerance = 0x1p-47;

inline std::uint64_t toBits (double x) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

inline double fromBits (std::uint64_t bits) noexcept
{
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

/** 2^n for the integer n that roundingShift put in the low bits of shifted, |n| < 1022:
    those bits moved up into the exponent field, plus the bias. Two integer instructions,
    which vectorise. */
inline double powerOfTwo (double shifted) noexcept
{
    return fromBits ((toBits (shifted) << 52) + (std::uint64_t (1023) << 52));
}

/** All ones when a < b, else zero, from the sign of a - b (a and b finite, not both zero).
    With it, select below makes a branch-free choice that g++ vectorises with SSE2 alone: a
    ?: on doubles becomes a branch, which g++ duplicates code around where a condition is
    tested twice (tan tests its octant twice), and a compare turned into a 64-bit integer
    mask needs instructions SSE2 lacks. A shift and a subtraction do not. */
inline std::uint64_t lessMask (double a, double b) noexcept
{
    return std::uint64_t (0) - (toBits (a - b) >> 63);
}

/** The bits of a where mask is set, those of b elsewhere. */
inline double select (std::uint64_t mask, double a, double b) noexcept
{
    return fromBits ((toBits (a) & mask) | (toBits (b) & ~mask));
}

/** c[index] + t (c[index + step] + t (...)): Horner's scheme over every step-th
    coefficient, written out at compile time so that a loop calling it stays one
    straight-line body that the vectoriser can take whole. */
template <std::size_t step, std::size_t index, std::size_t size>
inline double horner (const double (&c)[size], double t) noexcept
{
    if constexpr (index + step >= size)
        return c[index];
    else
        return c[index] + t * horner<step, index + step> (c, t);
}

/** c[0] + c[1] t + c[2] t^2 + ...: a long one as its even terms plus t times its odd terms,
    each by Horner's scheme in t^2. The two halves are independent, which shortens the chain
    of dependent operations a scalar call waits for; the rounding error stays close to that
    of Horner's scheme, as every polynomial here is dominated by its first terms. A short
    one (tan's) by Horner's scheme alone, the most accurate. */
template <std::size_t size>
inline double polynomial (const double (&c)[size], double t) noexcept
{
    if constexpr (size < 6)
    {
        return horner<1, 0> (c, t);
    }
    else
    {
        const double t2 = t * t;
        return horner<2, 0> (c, t2) + t * horner<2, 1> (c, t2);
    }
}

//==================================================================================================
// The fast evaluations. Each takes a float argument of its domain, converted to double.

/** tan x for 0 < x <= 1.5. Up to pi/4 the rational fit gives tan x directly; beyond, tan x =
    cot z = 1 / tan z with z = pi/2 - x, the same fit with its two parts swapped, so one
    division serves both. halfPi1 - x is exact there (the two lie within a factor of two of
    each other), and adding halfPi2 rounds once. Error budget (relative, in units of 2^-53):
    z 1 (times 1.6, the sensitivity of cot at pi/4), the fit 0.03, numerator and denominator
    about 2 each, the division 1: under 7, that is under 2^-50. */
inline double tanKernel (double x) noexcept
{
    const auto beyondQuarter = lessMask (0.5 * halfPi1, x);
    const double z = select (beyondQuarter, (halfPi1 - x) + halfPi2, x);
    const double t = z * z;
    const double p = z * polynomial (tanNumerator, t);
    const double q = polynomial (tanDenominator, t);
    return select (beyondQuarter, q, p) / select (beyondQuarter, p, q);
}

/** 2^n (1 + r E(r)) for |r| <= 1/2, n held in shifted (see powerOfTwo). The polynomial is
    within 2^-58.4 of 2^r; its roundings cost under 2^-52, the final product is exact. */
inline double exp2Reduced (double shifted, double r) noexcept
{
    return powerOfTwo (shifted) * (1.0 + r * polynomial (exp2Polynomial, r));
}

/** 2^x for |x| < 1000: x = n + r with n the nearest integer, r = x - n exact. */
inline double exp2Kernel (double x) noexcept
{
    const double shifted = x + roundingShift;
    return exp2Reduced (shifted, x - (shifted - roundingShift));
}

/** e^x for -1/8 <= x <= 0 by a single polynomial: short enough that no reduction is needed,
    and e^0 = 1 exactly. Error: the fit 2^-61.4, the roundings under 2^-52. */
inline double expKernel (double x) noexcept
{
    return 1.0 + x * polynomial (expPolynomial, x);
}

/** 60^x = 2^(x log2 60) for 0 <= x <= 1. x times log2Of60High (29 bits) is exact, and so
    is its difference from the nearest integer n; log2Of60Low adds one rounding of at most
    2^-54 to r, and leaves |r| at most 6e-9 past 1/2, which the fit covers. The exponent's
    error costs ln 2 times that, the rest as exp2Reduced: under 2^-51.5 in all. */
inline double pow60Kernel (double x) noexcept
{
    const double high = x * log2Of60High;
    const double shifted = high + roundingShift;
    return exp2Reduced (shifted, (high - (shifted - roundingShift)) + x * log2Of60Low);
}

/** d^y for y = pow1p3Exponent and a float 0 < d <= 1 (subnormals too, which are normal as
    doubles).

    d = m 2^e with m in [sqrt(1/2), sqrt(2)), so d^y = 2^(e y + t) with t = y log2 m, |t| <= 0.65.
    y has 23 significant bits and e (from -149 to 0) 8, so e y is exact, and so is its
    difference from any integer near it: the exponent's size (up to 194) costs nothing, where a
    rounding of e y + t would cost up to 2^-46. t comes from u = (m - 1) / (m + 1) (m - 1 and
    m + 1 are exact, the division rounds once) through the series of the inverse hyperbolic
    tangent, fitted as K. Then n is the integer nearest e y + t (that sum rounded, which can
    only miss by a rounding at a half, leaving |r| at most 2^-46 past 1/2, which the fit of 2^r
    covers), and r = (e y - n) + t rounds once. Error of r, absolute: u 2^-53.6 (scaled by t's
    size 0.65), K 2^-53 and its fit 2^-54.8, the product 2^-53.6 and the sum 2^-54: under
    2^-51.5, which 2^r turns into a relative 2^-52; with exp2Reduced's own, under 2^-51. */
inline double pow1p3Kernel (double d) noexcept
{
    const auto bits = toBits (d);
    const double mantissa = fromBits ((bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    const bool fold = mantissa > sqrtTwo;
    const double m = fold ? 0.5 * mantissa : mantissa;
    const double ey = static_cast<double> (int (bits >> 52) - 1023 + (fold ? 1 : 0)) * pow1p3Exponent;

    const double u = (m - 1.0) / (m + 1.0);
    const double t = u * polynomial (powerLogPolynomial, u * u);
    const double shifted = (ey + t) + roundingShift;
    return exp2Reduced (shifted, (ey - (shifted - roundingShift)) + t);
}

/** sin x and cos x for 0 <= x <= 6.3. x = k pi/2 + r with |r| <= pi/4: k halfPi1 is exact and
    so is its difference from x (within a factor of two of each other once k > 0), and
    subtracting k halfPi2 rounds once, so r has a relative error of 2^-53 plus the dropped
    k halfPi3, 2^-107 against an |r| of at least 2^-26.3. Then sin and cos of r by their
    fits, and the quadrant k mod 4 picks and signs them. Error: r 2^-53, the fits under
    2^-59, the evaluation about 2^-52.3: under 2^-51.5 for either. */
inline void sinCosKernel (double x, double& sine, double& cosine) noexcept
{
    const double shifted = x * twoOverPi + roundingShift;
    const double k = shifted - roundingShift;
    const double r = (x - k * halfPi1) - k * halfPi2;
    const double t = r * r;
    const double s = r + r * t * polynomial (sinPolynomial, t);
    const double c = 1.0 + t * polynomial (cosPolynomial, t);

    // sin (r + k pi/2) runs through sin r, cos r, -sin r, -cos r; the cosine is one step ahead.
    // Swapped and signed on the bits rather than with ?: (flipping the sign bit is negation),
    // which keeps the array form's loop free of branches (see lessMask) and short. The sine
    // takes on x's sign bit too, so that sin (-0) = -0, which the polynomial would make +0; no
    // other argument of the domain is negative.
    constexpr auto signBit = std::uint64_t (1) << 63;
    const auto quadrant = toBits (shifted); // k in the low bits
    const auto swap = (toBits (s) ^ toBits (c)) & (std::uint64_t (0) - (quadrant & 1));
    sine = fromBits (toBits (s) ^ swap ^ (((quadrant << 62) | toBits (x)) & signBit));
    cosine = fromBits (toBits (c) ^ swap ^ (((quadrant + 1) << 62) & signBit));
}

/** Rounds y to float in result, and tells whether every value within the tolerance of y
    rounds to that same float too: then so does the exact value, which lies in there.
    Rounding is monotonic, so the two ends decide. (Subtracting the margin may round back
    towards y by half an ulp of y, 2^-53, which the tolerance's margin absorbs.) */
inline bool roundCertainly (double y, float& result) noexcept
{
    const double margin = y * tolerance;
    result = static_cast<float> (y);
    return static_cast<float> (y - margin) == static_cast<float> (y + margin);
}

//==================================================================================================
// The slow path: double-double arithmetic with the Taylor series, for the arguments whose
// fast result lies too close to a rounding boundary. These need no minimax fits: the series
// run long enough to be accurate to about 2^-100, and speed hardly matters at one call in
// a few million. They rely on the FPU doing plain IEEE double operations: no FMA contraction
// (unless the compiler offers it explicitly, used below) and no x87 excess precision.

#if defined(__GNUC__)
 #define TESSARY_MATH_COLD __attribute__ ((noinline, cold))
#else
 #define TESSARY_MATH_COLD
#endif

/** a + b exactly, as a rounded sum and its error (Knuth). */
inline DoubleDouble twoSum (double a, double b) noexcept
{
    const double s = a + b;
    const double bPart = s - a;
    return { s, (a - (s - bPart)) + (b - bPart) };
}

/** a + b exactly when |a| >= |b| (Dekker). */
inline DoubleDouble fastTwoSum (double a, double b) noexcept
{
    const double s = a + b;
    return { s, b - (s - a) };
}

/** a b exactly, as a rounded product and its error: a fused multiply-add gives the error
    directly where the target has one, else Dekker's method on halves split by Veltkamp. */
inline DoubleDouble twoProduct (double a, double b) noexcept
{
    const double p = a * b;
#if defined(__FMA__) || defined(__FP_FAST_FMA)
    return { p, __builtin_fma (a, b, -p) };
#else
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const double aScaled = splitter * a, bScaled = splitter * b;
    const double aHigh = aScaled - (aScaled - a), bHigh = bScaled - (bScaled - b);
    const double aLow = a - aHigh, bLow = b - bHigh;
    return { p, ((aHigh * bHigh - p) + aHigh * bLow + aLow * bHigh) + aLow * bLow };
#endif
}

inline DoubleDouble add (DoubleDouble a, DoubleDouble b) noexcept
{
    auto s = twoSum (a.hi, b.hi);
    const auto t = twoSum (a.lo, b.lo);
    s = fastTwoSum (s.hi, s.lo + t.hi);
    return fastTwoSum (s.hi, s.lo + t.lo);
}

inline DoubleDouble negate (DoubleDouble a) noexcept { return { -a.hi, -a.lo }; }

inline DoubleDouble multiply (DoubleDouble a, DoubleDouble b) noexcept
{
    auto p = twoProduct (a.hi, b.hi);
    return fastTwoSum (p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

/** a / b: three quotient digits, each from the exactly computed remainder of the ones before. */
inline DoubleDouble divide (DoubleDouble a, DoubleDouble b) noexcept
{
    const double q1 = a.hi / b.hi;
    auto remainder = add (a, negate (multiply (b, { q1, 0.0 })));
    const double q2 = remainder.hi / b.hi;
    remainder = add (remainder, negate (multiply (b, { q2, 0.0 })));
    const double q3 = remainder.hi / b.hi;
    return add (fastTwoSum (q1, q2), { q3, 0.0 });
}

/** a / m for a whole number m below 2^26, as the series below divide their terms: two quotient
    digits, the second from the remainder a - q1 m, which is exact up to its two last additions
    (q1 m is exact as a product pair, and a.hi - (q1 m).hi is exact as the two lie within a factor
    of two). Relative error about 2^-104, as multiply's; with one division less than divide and
    no double-double products, it shortens the series' chains of dependent operations. */
inline DoubleDouble divideByWholeNumber (DoubleDouble a, double m) noexcept
{
    const double q1 = a.hi / m;
    const auto product = twoProduct (q1, m);
    const double remainder = ((a.hi - product.hi) - product.lo) + a.lo;
    return fastTwoSum (q1, remainder / m);
}

inline DoubleDouble scale (DoubleDouble a, double powerOfTwo) noexcept
{
    return { a.hi * powerOfTwo, a.lo * powerOfTwo };
}

/** e^w for |w| <= 0.35: 24 terms of the Taylor series leave out less than 2^-109. */
inline DoubleDouble expTaylor (DoubleDouble w) noexcept
{
    DoubleDouble sum { 1.0, 0.0 }, term { 1.0, 0.0 };
    for (int n = 1; n <= 24; ++n)
    {
        term = divideByWholeNumber (multiply (term, w), double (n));
        sum = add (sum, term);
    }
    return sum;
}

/** 2^s for |s| < 1000: 2^n e^(r ln 2) with n the nearest integer and |r| <= 1/2. */
inline DoubleDouble exp2Accurate (DoubleDouble s) noexcept
{
    const double shifted = s.hi + roundingShift;
    const auto r = add (s, { -(shifted - roundingShift), 0.0 });
    return scale (expTaylor (multiply (r, ln2)), powerOfTwo (shifted));
}

/** ln m for m in [0.7, 1.42]: 2 atanh u with u = (m - 1) / (m + 1), |u| <= 0.172, whose
    series u + u^3 / 3 + u^5 / 5 + ... leaves out less than 2^-110 after 25 terms. */
inline DoubleDouble logAccurate (double m) noexcept
{
    const auto u = divide ({ m - 1.0, 0.0 }, { m + 1.0, 0.0 });
    const auto uSquared = multiply (u, u);
    auto sum = u, power = u;
    for (int k = 1; k <= 24; ++k)
    {
        power = multiply (power, uSquared);
        sum = add (sum, divideByWholeNumber (power, double (2 * k + 1)));
    }
    return scale (sum, 2.0);
}

/** sin r and cos r for |r| <= 0.79 by their Taylor series, 15 terms each (the first left out
    is under 2^-110 of the sum). The two series' terms are chains of dependent operations; taken
    in one loop, the processor works on both chains at once. */
inline void sinCosTaylor (DoubleDouble r, DoubleDouble& sine, DoubleDouble& cosine) noexcept
{
    const auto minusRSquared = negate (multiply (r, r));
    auto sineTerm = r;
    DoubleDouble cosineTerm { 1.0, 0.0 };
    sine = sineTerm;
    cosine = cosineTerm;
    for (int n = 1; n <= 29; n += 2)
    {
        sineTerm = divideByWholeNumber (multiply (sineTerm, minusRSquared), double ((n + 1) * (n + 2)));
        cosineTerm = divideByWholeNumber (multiply (cosineTerm, minusRSquared), double (n * (n + 1)));
        sine = add (sine, sineTerm);
        cosine = add (cosine, cosineTerm);
    }
}

/** x - k pi/2 for the k nearest x / (pi/2), 0 <= x <= 6.3, to about 2^-106 relative, and
    k mod 4. pi/2 is carried in three parts: the first product and difference are exact as in
    sinCosKernel, the second product is taken exactly, the third rounded (2^-160). */
inline DoubleDouble reduceQuarterTurns (double x, int& quadrant) noexcept
{
    const double shifted = x * twoOverPi + roundingShift;
    const double k = shifted - roundingShift;
    quadrant = int (toBits (shifted) & 3);
    const auto r = add ({ x - k * halfPi1, 0.0 }, negate (twoProduct (k, halfPi2)));
    return add (r, { -k * halfPi3, 0.0 });
}

/** The float nearest to v.hi + v.lo. Rounding v.hi alone can only be wrong when v.hi lies
    exactly halfway between two floats (halfway points are doubles), as the rest is smaller
    than half an ulp of v.hi; then the sign of v.lo decides, where the conversion would have
    picked the even one. */
inline float roundToFloat (DoubleDouble v) noexcept
{
    const float nearest = static_cast<float> (v.hi);
    const double gap = v.hi - static_cast<double> (nearest); // exact
    if (gap == 0.0 || v.lo == 0.0)
        return nearest;

    // The float on v.hi's side of nearest (nearest is finite and v.hi lies beyond it).
    std::uint32_t bits;
    std::memcpy (&bits, &nearest, sizeof bits);
    const bool awayFromZero = (gap > 0.0) == (v.hi > 0.0);
    if (nearest == 0.0f)
        bits = (v.hi > 0.0 ? 0u : 0x80000000u) | 1u;
    else
        bits = awayFromZero ? bits + 1 : bits - 1;
    float other;
    std::memcpy (&other, &bits, sizeof other);

    if (v.hi != 0.5 * (static_cast<double> (nearest) + static_cast<double> (other)))
        return nearest;
    return (v.lo > 0.0) == (gap > 0.0) ? other : nearest;
}

TESSARY_MATH_COLD inline float tanSlowPath (float x) noexcept
{
    int quadrant;
    DoubleDouble s, c;
    sinCosTaylor (reduceQuarterTurns (x, quadrant), s, c);
    // tan (r + pi/2) = -cot r
    return roundToFloat ((quadrant & 1) != 0 ? negate (divide (c, s)) : divide (s, c));
}

TESSARY_MATH_COLD inline void sinCosSlowPath (float x, float& sine, float& cosine) noexcept
{
    if (x == 0.0f) // the series would turn -0 into +0
    {
        sine = x;
        cosine = 1.0f;
        return;
    }
    int quadrant;
    DoubleDouble s, c;
    sinCosTaylor (reduceQuarterTurns (x, quadrant), s, c);
    const auto first = (quadrant & 1) != 0 ? c : s;
    const auto second = (quadrant & 1) != 0 ? s : c;
    sine = roundToFloat ((quadrant & 2) != 0 ? negate (first) : first);
    cosine = roundToFloat (((quadrant + 1) & 2) != 0 ? negate (second) : second);
}

TESSARY_MATH_COLD inline float exp2SlowPath (float x) noexcept
{
    return roundToFloat (exp2Accurate (DoubleDouble { x, 0.0 }));
}

TESSARY_MATH_COLD inline float expSlowPath (float x) noexcept
{
    return roundToFloat (expTaylor ({ x, 0.0 }));
}

TESSARY_MATH_COLD inline float pow60SlowPath (float x) noexcept
{
    return roundToFloat (exp2Accurate (multiply ({ x, 0.0 }, log2Of60)));
}

/** d^y = 2^q 2^((e y - q) + y log2 m), with m and e as in pow1p3Kernel and q the integer
    nearest e y: e y - q is exact, so the exponent's size takes none of the 106 bits. */
TESSARY_MATH_COLD inline float pow1p3SlowPath (float d) noexcept
{
    const auto bits = toBits (d);
    const double mantissa = fromBits ((bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    const bool fold = mantissa > sqrtTwo;
    const double m = fold ? 0.5 * mantissa : mantissa;
    const double ey = static_cast<double> (int (bits >> 52) - 1023 + (fold ? 1 : 0)) * pow1p3Exponent;
    const double shifted = ey + roundingShift;

    const auto t = multiply (multiply (logAccurate (m), log2OfE), { pow1p3Exponent, 0.0 });
    const auto s = add ({ ey - (shifted - roundingShift), 0.0 }, t);
    return roundToFloat (scale (exp2Accurate (s), powerOfTwo (shifted)));
}

#undef TESSARY_MATH_COLD

/** The shape of every one-argument function: outside [lowest, highest] (NaN included) the C
    library's double function rounded to float; inside, the double evaluation when the rounding
    test vouches for it, else the slow path. */
template <typename Fallback, typename Kernel>
inline float correctlyRounded (float x, float lowest, float highest, Fallback fallback, Kernel kernel,
                               float (*slowPath) (float) noexcept) noexcept
{
    if (! (x >= lowest && x <= highest))
        return static_cast<float> (fallback (static_cast<double> (x)));

    float result;
    if (roundCertainly (kernel (static_cast<double> (x)), result))
        return result;

    return slowPath (x);
}

/** The array forms work through blocks of this many values in fixed-size local copies: a
    loop of constant length, without the possibility of its input and output overlapping, is
    one that g++ vectorises already at -O2 (two doubles to a register with SSE2). A block as
    long as the engine's chunks gives the processor the most independent evaluations to overlap
    (with AVX2, a third faster than blocks of 16). */
inline constexpr int arrayBlockSize = 64;

/** Copies the count (1 to arrayBlockSize) values from in into block, and fills the rest with
    filler, an argument of the domain. A whole block is copied with a constant size, which
    compiles to a few vector moves where a variable one would call memcpy (or start a string
    copy) for every block. */
inline void loadBlock (const float* in, int count, float (&block)[arrayBlockSize], float filler) noexcept
{
    if (count == arrayBlockSize)
    {
        std::memcpy (block, in, sizeof block);
    }
    else
    {
        std::memcpy (block, in, sizeof (float) * static_cast<std::size_t> (count));
        for (int i = count; i < arrayBlockSize; ++i)
            block[i] = filler;
    }
}

/** Copies the first count values of block to out, as loadBlock reads them. */
inline void storeBlock (const float (&block)[arrayBlockSize], float* out, int count) noexcept
{
    if (count == arrayBlockSize)
        std::memcpy (out, block, sizeof block);
    else
        std::memcpy (out, block, sizeof (float) * static_cast<std::size_t> (count));
}

/** Applies a fast evaluation to an array a block at a time. A block holding an argument
    outside [lowest, highest] (NaN included), or a result that the rounding test doubts, is
    redone by the scalar function: rare enough to cost nothing on average. */
template <typename Kernel>
inline void applyToArray (const float* in, float* out, int n, float lowest, float highest,
                          float (*scalarFunction) (float), Kernel kernel) noexcept
{
    for (int start = 0; start < n; start += arrayBlockSize)
    {
        const int count = n - start < arrayBlockSize ? n - start : arrayBlockSize;
        float x[arrayBlockSize], y[arrayBlockSize];
        loadBlock (in + start, count, x, lowest);

        // Every lane is evaluated, in the domain or not (an argument outside merely marks the
        // block doubtful), and the domain test uses & rather than &&: any branch in the body
        // would stop the vectoriser.
        int doubtful = 0;
        for (int i = 0; i < arrayBlockSize; ++i)
        {
            const bool inside = (x[i] >= lowest) & (x[i] <= highest);
            const double v = kernel (static_cast<double> (x[i]));
            const double margin = v * tolerance;
            y[i] = static_cast<float> (v);
            doubtful |= static_cast<int> (! inside) | static_cast<int> (static_cast<float> (v - margin) != static_cast<float> (v + margin));
        }

        if (doubtful != 0)
            for (int i = 0; i < count; ++i)
                y[i] = scalarFunction (x[i]);

        storeBlock (y, out + start, count);
    }
}
} // namespace detail

//==================================================================================================

/** tan x, correctly rounded for x in [tanLowest, tanHighest]. */
inline float tan (float x) noexcept
{
    return detail::correctlyRounded (
        x, tanLowest, tanHighest, [] (double v) { return std::tan (v); }, [] (double v) { return detail::tanKernel (v); },
        detail::tanSlowPath);
}

/** 2^x, correctly rounded for x in [exp2Lowest, exp2Highest] (-0 included; 2^n is exact for
    the integers n there). */
inline float exp2 (float x) noexcept
{
    return detail::correctlyRounded (
        x, exp2Lowest, exp2Highest, [] (double v) { return std::exp2 (v); }, [] (double v) { return detail::exp2Kernel (v); },
        detail::exp2SlowPath);
}

/** e^x, correctly rounded for x in [expLowest, expHighest] (both zeros give 1). */
inline float exp (float x) noexcept
{
    return detail::correctlyRounded (
        x, expLowest, expHighest, [] (double v) { return std::exp (v); }, [] (double v) { return detail::expKernel (v); },
        detail::expSlowPath);
}

/** 60^x, correctly rounded for x in [0, 1] (60^0 = 1 and 60^1 = 60 exactly). */
inline float pow60 (float x) noexcept
{
    return detail::correctlyRounded (
        x, pow60Lowest, pow60Highest, [] (double v) { return std::pow (60.0, v); }, [] (double v) { return detail::pow60Kernel (v); },
        detail::pow60SlowPath);
}

/** d^1.3f, correctly rounded for d in [0, 1]: the exponent is the float 1.3f (5452595 / 2^22, not
    13/10, which would change results by up to 5e-6 relative at the smallest d), so this is
    exactly what a correctly rounded single-precision pow (d, 1.3f) would return. 0^1.3f = +0
    for either zero, 1^1.3f = 1; results below 2^-126 are subnormal, and d below 2^-115.4 gives
    +0. */
inline float pow1p3 (float d) noexcept
{
    if (d == 0.0f)
        return 0.0f;

    return detail::correctlyRounded (
        d, pow1p3Lowest, pow1p3Highest, [] (double v) { return std::pow (v, detail::pow1p3Exponent); },
        [] (double v) { return detail::pow1p3Kernel (v); }, detail::pow1p3SlowPath);
}

/** sin x and cos x together, each correctly rounded for x in [sinCosLowest, sinCosHighest], for
    the price of one of them. */
inline void sinCos (float x, float& sine, float& cosine) noexcept
{
    if (! (x >= sinCosLowest && x <= sinCosHighest))
    {
        sine = static_cast<float> (std::sin (static_cast<double> (x)));
        cosine = static_cast<float> (std::cos (static_cast<double> (x)));
        return;
    }
    double s, c;
    detail::sinCosKernel (x, s, c);
    if (! (detail::roundCertainly (s, sine) && detail::roundCertainly (c, cosine)))
        detail::sinCosSlowPath (x, sine, cosine);
}

/** sin x, correctly rounded for x in [sinCosLowest, sinCosHighest]. */
inline float sin (float x) noexcept
{
    float sine, cosine;
    sinCos (x, sine, cosine);
    return sine;
}

/** cos x, correctly rounded for x in [sinCosLowest, sinCosHighest]. */
inline float cos (float x) noexcept
{
    float sine, cosine;
    sinCos (x, sine, cosine);
    return cosine;
}

/** out[i] = tan (in[i]) for n values; in and out may be the same array. */
inline void tan (const float* in, float* out, int n) noexcept
{
    detail::applyToArray (in, out, n, tanLowest, tanHighest, static_cast<float (*) (float)> (tan),
                          [] (double x) { return detail::tanKernel (x); });
}

/** out[i] = exp2 (in[i]) for n values; in and out may be the same array. */
inline void exp2 (const float* in, float* out, int n) noexcept
{
    detail::applyToArray (in, out, n, exp2Lowest, exp2Highest, static_cast<float (*) (float)> (exp2),
                          [] (double x) { return detail::exp2Kernel (x); });
}

/** sinCos (x[i], sine[i], cosine[i]) for n values, blocks as in detail::applyToArray: a block
    stands only if both of its results pass the rounding test for every argument. x may be the
    same array as either output, but sine and cosine must be two different arrays. */
inline void sinCos (const float* x, float* sine, float* cosine, int n) noexcept
{
    using namespace detail;

    // The rounding test on the bits, cheaper than roundCertainly's three operations and two
    // conversions per result, which took a fifth of the loop. Rounding to float drops the lowest
    // 29 bits of a double, and the halfway points between floats are the doubles whose dropped
    // bits read 1 and 28 zeros. Everything within tolerance of y (2^-47 y) lies fewer than 64
    // of y's double ulps away, so no halfway point lies in there unless y's dropped bits are
    // within 64 of that pattern; those in the next binades are much farther. The one subnormal
    // float result, sin x for x below 2^-126, is x exactly (dropped bits zero), as are zeros.
    // The difference below wraps around, setting the top bit, just for a doubtful y: the loop
    // gathers the differences with |, so it needs no 64-bit compare, which SSE2 lacks.
    constexpr auto droppedBits = (std::uint64_t (1) << 29) - 1, halfway = std::uint64_t (1) << 28, reach = std::uint64_t (64);
    const auto nearHalfway = [] (double y) { return ((toBits (y) + (reach - halfway)) & droppedBits) - (2 * reach + 1); };

    for (int start = 0; start < n; start += arrayBlockSize)
    {
        const int count = n - start < arrayBlockSize ? n - start : arrayBlockSize;
        float in[arrayBlockSize], s[arrayBlockSize], c[arrayBlockSize];
        loadBlock (x + start, count, in, sinCosLowest);

        // The domain test in a loop of its own, on four floats to a register.
        int outside = 0;
        for (int i = 0; i < arrayBlockSize; ++i)
            outside |= static_cast<int> (! ((in[i] >= sinCosLowest) & (in[i] <= sinCosHighest)));

        std::uint64_t doubtful = 0;
        for (int i = 0; i < arrayBlockSize; ++i)
        {
            double sineValue, cosineValue;
            sinCosKernel (in[i], sineValue, cosineValue);
            s[i] = static_cast<float> (sineValue);
            c[i] = static_cast<float> (cosineValue);
            doubtful |= nearHalfway (sineValue) | nearHalfway (cosineValue);
        }

        if ((outside | static_cast<int> (doubtful >> 63)) != 0)
            for (int i = 0; i < count; ++i)
                tessaryMath::sinCos (in[i], s[i], c[i]);

        storeBlock (s, sine + start, count);
        storeBlock (c, cosine + start, count);
    }
}
} // namespace tessaryMath
