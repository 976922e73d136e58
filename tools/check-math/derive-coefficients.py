#!/usr/bin/env python3
"""Derives every constant of source/pedals/tessary/TessaryMath.h and prints them as C++.

Usage: python3 tools/check-math/derive-coefficients.py   (needs python3-mpmath; about ten seconds)

Each approximation is a minimax fit of the relative error of the function the header finally
forms (sin z, not the polynomial inside it), found by the Remez exchange algorithm in 50-digit
arithmetic: the fit is solved on an alternating reference of points, the reference moves to the
extrema of the new error curve, and this repeats until those extrema agree to 1e-9. The rational
fit for tan is linearised around the previous denominator at each step. The lowest coefficient
of each polynomial is fixed first at its value rounded to double (1, -1/6, ln 2, ...) and the
others are fitted around it, so that rounding the coefficients to double afterwards costs next
to nothing. The error of the rounded approximation is measured again on a dense grid and printed
with the constants, so the comment in the header states what the code really has.

The reduction constants (pi/2, ln 2, log2 60) are split with exact rational arithmetic.

pow1p3's fit is of y log2 m for y = 1.3f exactly (5452595 / 2^22 = 1.2999999523162841796875),
the exponent that single-precision pow (d, 1.3f) really takes; a fit of 1.3 log2 m would be off
by 4.8e-8 log2 m, far more than the fit's own error. Changing that exponent means changing
pow1p3Exponent below and in the header, running this again, and pasting the new
powerLogPolynomial.

The printed block goes, as it is, between the clang-format off and on lines of the header.
"""

import struct
from fractions import Fraction

import mpmath as mp
from mpmath.libmp import to_float

mp.mp.dps = 50


def toDouble (x):
    return to_float (mp.mpf (x)._mpf_, rnd="n")


def horner (coefficients, t):
    s = mp.mpf (0)
    for c in reversed (coefficients):
        s = s * t + c
    return s


def chebyshevGrid (a, b, count):
    return [a + (b - a) * (1 - mp.cos (mp.pi * i / count)) / 2 for i in range (count + 1)]


def alternatingExtrema (e, a, b, count, gridSize=1000):
    """The points where the error curve e peaks, alternating in sign: each local peak on a grid
    refined by golden-section search, neighbours of one sign merged, the smallest ends dropped."""
    grid = chebyshevGrid (a, b, gridSize)
    values = [e (x) for x in grid]
    points = []
    for i, v in enumerate (values):
        if (i > 0 and abs (values[i - 1]) > abs (v)) or (i < gridSize and abs (values[i + 1]) > abs (v)):
            continue
        lo, hi = grid[max (i - 1, 0)], grid[min (i + 1, gridSize)]
        sign = 1 if v > 0 else -1
        golden = (mp.sqrt (5) - 1) / 2
        for _ in range (60):
            c, d = hi - golden * (hi - lo), lo + golden * (hi - lo)
            if sign * e (c) > sign * e (d):
                hi = d
            else:
                lo = c
        x = (lo + hi) / 2
        if abs (v) > abs (e (x)):
            x = grid[i]
        points.append ((x, e (x)))
    merged = []
    for x, v in points:
        if merged and (merged[-1][1] > 0) == (v > 0):
            if abs (v) > abs (merged[-1][1]):
                merged[-1] = (x, v)
        elif v != 0:
            merged.append ((x, v))
    while len (merged) > count:
        merged.pop (0 if abs (merged[0][1]) < abs (merged[-1][1]) else -1)
    return merged


def remez (solve, error, a, b, size, startInside):
    """The exchange loop: solve (nodes) gives a fit equioscillating on the nodes, error (fit) its
    relative error curve."""
    a, b = mp.mpf (a), mp.mpf (b)
    if startInside:
        nodes = [a + (b - a) * (1 - mp.cos (mp.pi * (i + mp.mpf (0.5)) / size)) / 2 for i in range (size)]
    else:
        nodes = chebyshevGrid (a, b, size - 1)
    for _ in range (40):
        fit = solve (nodes)
        extrema = alternatingExtrema (error (fit), a, b, size)
        if len (extrema) < size:
            raise RuntimeError ("the error curve lost its alternation")
        nodes = [x for x, _ in extrema]
        largest = max (abs (v) for _, v in extrema)
        if largest <= min (abs (v) for _, v in extrema) * (1 + mp.mpf (10) ** -9):
            return fit, largest
    raise RuntimeError ("no convergence")


def fitPolynomial (f, base, factor, variable, degrees, a, b):
    """Coefficients c for f (x) ~ base (x) + factor (x) * sum c[j] variable (x)^j (j in degrees),
    minimising the largest relative error on [a, b]."""

    def approximation (c, x):
        t = variable (x)
        return base (x) + factor (x) * mp.fsum (cj * t**j for cj, j in zip (c, degrees))

    def solve (nodes):
        size = len (degrees) + 1
        A, rhs = mp.matrix (size, size), mp.matrix (size, 1)
        for i, x in enumerate (nodes):
            t = variable (x)
            for k, j in enumerate (degrees):
                A[i, k] = factor (x) * t**j
            A[i, size - 1] = (-1) ** i * f (x)
            rhs[i] = f (x) - base (x)
        s = mp.lu_solve (A, rhs)
        return [s[k] for k in range (len (degrees))]

    def error (c):
        return lambda x: (f (x) - approximation (c, x)) / f (x) if x != 0 else mp.mpf (0)

    c, _ = remez (solve, error, a, b, len (degrees) + 1, startInside=True)
    return c, lambda x, rounded: approximation (rounded, x)


def fitTan (zMax, m, n):
    """P (degree m), Q (degree n, Q (0) = 1) in t = z^2 for tan z ~ z P (t) / Q (t), 0 < z <= zMax."""
    f = lambda t: mp.tan (mp.sqrt (t)) / mp.sqrt (t) if t != 0 else mp.mpf (1)

    def solve (nodes):
        size = m + n + 2
        values = [f (t) for t in nodes]
        previousQ = [mp.mpf (1)] * size
        error = None
        for _ in range (40):
            A, rhs = mp.matrix (size, size), mp.matrix (size, 1)
            for i, t in enumerate (nodes):
                for j in range (m + 1):
                    A[i, j] = t**j
                for j in range (1, n + 1):
                    A[i, m + j] = -values[i] * t**j
                A[i, size - 1] = (-1) ** i * previousQ[i] * values[i]
                rhs[i] = values[i]
            s = mp.lu_solve (A, rhs)
            P = [s[j] for j in range (m + 1)]
            Q = [mp.mpf (1)] + [s[m + j] for j in range (1, n + 1)]
            previousQ = [horner (Q, t) for t in nodes]
            if error is not None and abs (s[size - 1] - error) <= abs (error) * mp.mpf (10) ** -25:
                break
            error = s[size - 1]
        return P, Q

    def error (fit):
        P, Q = fit
        return lambda t: (f (t) - horner (P, t) / horner (Q, t)) / f (t)

    (P, Q), _ = remez (solve, error, 0, zMax**2, m + n + 2, startInside=False)
    return P, Q


def roundedError (exact, approximate, a, b, samples=5000):
    """The largest relative error of approximate (x) against exact (x) on a dense grid."""
    worst = mp.mpf (0)
    for x in chebyshevGrid (mp.mpf (a), mp.mpf (b), samples):
        if x != 0:
            worst = max (worst, abs (approximate (x) / exact (x) - 1))
    return worst


def exactFraction (compute, bits=400):
    """compute () evaluated to that many bits, as an exact Fraction."""
    with mp.workprec (bits + 20):
        man, exp = mp.mpf (compute()).man_exp
        return Fraction (int (man)) * (Fraction (2) ** exp if exp >= 0 else Fraction (1, 2**-exp))


def roundToBits (value, significantBits):
    """The number nearest to the Fraction value that has that many significant bits."""
    if value == 0:
        return Fraction (0)
    e, v = 0, abs (value)
    while v >= 2:
        v, e = v / 2, e + 1
    while v < 1:
        v, e = v * 2, e - 1
    scale = Fraction (2) ** (significantBits - 1 - e)
    return Fraction (round (value * scale)) / scale


def split (value, firstBits, parts):
    """value as a sum of doubles, the first with firstBits significant bits."""
    result, remainder = [], value
    for i in range (parts):
        piece = roundToBits (remainder, firstBits if i == 0 else 53)
        assert Fraction (float (piece)) == piece
        result.append (float (piece))
        remainder -= piece
    return result


def log2String (x):
    return "2^%.1f" % float (mp.log (x, 2)) if x > 0 else "0"


# The exponent of pow1p3: the float nearest 1.3, as the engine's pow (d, 1.3f) has it.
pow1p3Exponent = struct.unpack ("<f", struct.pack ("<f", 1.3))[0]
assert Fraction (pow1p3Exponent) == Fraction (5452595, 2**22)


def main():
    report, arrays = [], []
    ln2 = mp.log (2)

    # tan z = z P(z^2) / Q(z^2) for 0 < z <= 0.7854, a little past pi/4
    zMax = mp.mpf ("0.7854")
    P, Q = fitTan (zMax, 4, 3)
    Pd, Qd = [mp.mpf (toDouble (c)) for c in P], [mp.mpf (toDouble (c)) for c in Q]
    report.append (("tan z = z P(z^2) / Q(z^2), 0 < z <= 0.7854", roundedError (mp.tan, lambda z: z * horner (Pd, z * z) / horner (Qd, z * z), 0, zMax)))
    arrays += [("tanNumerator", Pd), ("tanDenominator", Qd)]

    def fitAndReport (name, description, f, pinned, base, factor, variable, degrees, a, b):
        c, approximate = fitPolynomial (f, base, factor, variable, degrees, a, b)
        rounded = [mp.mpf (toDouble (x)) for x in c]
        report.append ((description, roundedError (f, lambda x: approximate (x, rounded), a, b)))
        arrays.append ((name, [mp.mpf (p) for p in pinned] + rounded))

    # sin z = z + z^3 S(z^2) and cos z = 1 + z^2 C(z^2) for |z| <= 0.786 (pi/4 and a margin for
    # the rounding of the quadrant); S(0) = -1/6 rounded, C(0) = -1/2.
    sixth = toDouble (mp.mpf (-1) / 6)
    fitAndReport ("sinPolynomial", "sin z = z + z^3 S(z^2), 0 < z <= 0.786", mp.sin, [sixth],
                  lambda z: z + z**3 * sixth, lambda z: z**3, lambda z: z * z, range (1, 7), 0, mp.mpf ("0.786"))
    fitAndReport ("cosPolynomial", "cos z = 1 + z^2 C(z^2), 0 < z <= 0.786", mp.cos, [-0.5],
                  lambda z: 1 - z * z / 2, lambda z: z * z, lambda z: z * z, range (1, 7), 0, mp.mpf ("0.786"))

    # 2^r = 1 + r E(r) for |r| <= 1/2 + 2^-26 (60^x leaves its reduced argument up to 6e-9 past
    # 1/2), E(0) = ln 2 rounded
    ln2d = toDouble (ln2)
    rMax = mp.mpf (0.5) + mp.mpf (2) ** -26
    fitAndReport ("exp2Polynomial", "2^r = 1 + r E(r), |r| <= 1/2 + 2^-26", lambda r: 2**r, [ln2d],
                  lambda r: 1 + r * ln2d, lambda r: r, lambda r: r, range (1, 12), -rMax, rMax)

    # e^x = 1 + x F(x) for -1/8 <= x <= 0, F(0) = 1
    fitAndReport ("expPolynomial", "e^x = 1 + x F(x), -1/8 <= x < 0", mp.exp, [1],
                  lambda x: 1 + x, lambda x: x, lambda x: x, range (1, 8), -0.125, 0)

    # y log2 m = u K(u^2) with u = (m - 1) / (m + 1), m in [sqrt(1/2), sqrt(2)]: the series of
    # 2 atanh u, scaled by y / ln 2, K(0) = 2 y / ln 2 rounded. y is the exponent of pow1p3, the
    # float 1.3f (5452595 / 2^22, not 13/10), taken exactly.
    uMax = (mp.sqrt (2) - 1) / (mp.sqrt (2) + 1)
    scale = mp.mpf (pow1p3Exponent) * 2 / ln2
    k0 = toDouble (scale)
    fitAndReport ("powerLogPolynomial", "y log2 m = u K(u^2), 0 < u <= 0.17158", lambda u: scale * mp.atanh (u), [k0],
                  lambda u: u * k0, lambda u: u, lambda u: u * u, range (1, 8), 0, uMax * (1 + mp.mpf (10) ** -9))

    print ("// Printed by tools/check-math/derive-coefficients.py: minimax fits of the relative error,")
    print ("// coefficients lowest degree first. Largest relative error with the coefficients as doubles:")
    for description, e in report:
        print ("//   %-48s %s" % (description, log2String (e)))
    for name, coefficients in arrays:
        print ("inline constexpr double %s[] = { %s };" % (name, ", ".join (float.hex (toDouble (c)) for c in coefficients)))

    halfPi = exactFraction (lambda: mp.pi / 2)
    print ("// pi/2 = halfPi1 + halfPi2 + halfPi3 + O(2^-160); halfPi1 has 50 significant bits, so k halfPi1 is exact for k < 8")
    print ("inline constexpr double halfPi1 = %s, halfPi2 = %s, halfPi3 = %s;" % tuple (float.hex (p) for p in split (halfPi, 50, 3)))
    print ("inline constexpr double twoOverPi = %s;" % float.hex (float (roundToBits (exactFraction (lambda: 2 / mp.pi), 53))))
    print ("// log2 60 = log2Of60High + log2Of60Low + O(2^-80); log2Of60High has 29 significant bits, so x times it is exact")
    print ("inline constexpr double log2Of60High = %s, log2Of60Low = %s;" % tuple (float.hex (p) for p in split (exactFraction (lambda: mp.log (60, 2)), 29, 2)))
    print ("inline constexpr DoubleDouble log2Of60 { %s, %s };" % tuple (float.hex (p) for p in split (exactFraction (lambda: mp.log (60, 2)), 53, 2)))
    print ("inline constexpr DoubleDouble ln2 { %s, %s };" % tuple (float.hex (p) for p in split (exactFraction (lambda: mp.log (2)), 53, 2)))
    print ("inline constexpr DoubleDouble log2OfE { %s, %s };" % tuple (float.hex (p) for p in split (exactFraction (lambda: 1 / mp.log (2)), 53, 2)))
    print ("inline constexpr double sqrtTwo = %s;" % float.hex (float (roundToBits (exactFraction (lambda: mp.sqrt (2)), 53))))

    # How near a float of [0, 2 pi] comes to a nonzero multiple of pi/2, which bounds from below
    # the reduced argument of sin and cos, and so the relative error of the reduction.
    nearest = None
    for k in range (1, 5):
        target = k * halfPi
        bits = struct.unpack ("<I", struct.pack ("<f", float (target)))[0]
        for b in range (bits - 2, bits + 3):
            d = abs (Fraction (struct.unpack ("<f", struct.pack ("<I", b))[0]) - target)
            nearest = d if nearest is None or d < nearest else nearest
    print ("// Nearest approach of a float in [0, 2 pi] to a nonzero multiple of pi/2: %s" % log2String (mp.mpf (nearest.numerator) / nearest.denominator))


if __name__ == "__main__":
    main()
