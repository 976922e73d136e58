/*  Checks tessaryMath's functions against the exact values on every float of their domains.

    Build and run (needs Debian's libmpfr-dev):
        g++ -std=c++17 -O2 -ffp-contract=off -fno-fast-math -pthread \
            tools/check-math/CheckMath.cpp -o check-math -lmpfr
        ./check-math            every float of every domain (about two minutes on two cores)
        ./check-math --quick    every 997th float (a few seconds)
    The array forms are checked as compiled for each instruction set the engine renders with
    that this processor runs (with g++ on x86-64: the baseline, AVX2 and AVX-512).
    Options: --threads N (default: every core), --only NAME (tan, exp2, exp, pow60, pow1p3 or
    sincos, which checks sin and cos).
    Exit status 1 when any of our results differs from the correctly rounded value.

    The reference for each float is a long double evaluation (64-bit significand), by the C
    library's long double functions or, for small arguments, by a few terms of the Taylor series,
    good to about 2^-61 relative. Rounding that to float is right unless it lies within its own
    error of a halfway point between two floats; every value within 2^-56 of one (about one in a
    billion) is instead rounded by MPFR, which rounds correctly by construction. So the reference
    is exact without MPFR's cost on every float. Every 4096th float is also rounded by MPFR
    regardless, as a check on the long double reference itself, and run through the
    double-double slow path directly, which the exhaustive run otherwise reaches only for the
    few arguments that need it.

    Most floats of these domains are tiny, and there the correctly rounded value follows from a
    simple bound (see SimpleRange): e^x is 1 for |x| <= 2^-25, sin x is x for x < 2^-12, and so
    on. Those floats are still each run through our function and compared, only with that value
    instead of a computed reference, which keeps the whole run to about two minutes.

    Besides the mismatch counts, it reports for information how often the C library's own float
    function (tanf, exp2f, ...) differs from the correctly rounded value, the largest relative
    error of our double-precision evaluation before rounding (which must stay well below the
    2^-47 that the rounding test allows), and how many arguments took the slow path. */

#include "../../source/pedals/tessary/TessaryMath.h"

// The array forms are checked as compiled for each of the engine's instruction sets.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #define WIDE_ARRAY_FORMS 1
#else
 #define WIDE_ARRAY_FORMS 0
#endif

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

float floatOf (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

/** The exponent that the engine's pow (d, 1.3f) takes, 5452595 / 2^22: written out here rather
    than taken from the header, so that the check does not share a mistake in it. */
constexpr double pow1p3Exponent = static_cast<double> (1.3f);

//==================================================================================================
// Exact values from MPFR, rounded to float with float's exponent range and subnormals.

enum class Function
{
    tan,
    exp2,
    exp,
    pow60,
    pow1p3,
    sin,
    cos
};

/** f (x) rounded to @p precision bits (24 gives the correctly rounded float, subnormals included;
    more gives a long double near the exact value). */
long double exactValue (Function f, float x, int precision)
{
    mpfr_set_emin (mpfr_get_emin_min());
    mpfr_set_emax (mpfr_get_emax_max());
    mpfr_t argument, result, scratch;
    mpfr_init2 (argument, 24);
    mpfr_init2 (result, precision);
    mpfr_init2 (scratch, 400);
    mpfr_set_flt (argument, x, MPFR_RNDN);

    int inexact = 0;
    switch (f)
    {
        case Function::tan: inexact = mpfr_tan (result, argument, MPFR_RNDN); break;
        case Function::exp2: inexact = mpfr_exp2 (result, argument, MPFR_RNDN); break;
        case Function::exp: inexact = mpfr_exp (result, argument, MPFR_RNDN); break;
        case Function::pow60:
            mpfr_set_ui (scratch, 60, MPFR_RNDN);
            inexact = mpfr_pow (result, scratch, argument, MPFR_RNDN);
            break;
        case Function::pow1p3: // the exponent exactly as the float 1.3f has it, not 13/10
            mpfr_set_d (scratch, pow1p3Exponent, MPFR_RNDN);
            inexact = mpfr_pow (result, argument, scratch, MPFR_RNDN);
            break;
        case Function::sin: inexact = mpfr_sin (result, argument, MPFR_RNDN); break;
        case Function::cos: inexact = mpfr_cos (result, argument, MPFR_RNDN); break;
    }

    long double value;
    if (precision == 24)
    {
        mpfr_set_emin (-148); // float's range, as MPFR counts exponents
        mpfr_set_emax (128);
        inexact = mpfr_check_range (result, inexact, MPFR_RNDN);
        mpfr_subnormalize (result, inexact, MPFR_RNDN);
        value = mpfr_get_flt (result, MPFR_RNDN);
        mpfr_set_emin (mpfr_get_emin_min());
        mpfr_set_emax (mpfr_get_emax_max());
    }
    else
    {
        value = mpfr_get_ld (result, MPFR_RNDN);
    }
    mpfr_clears (argument, result, scratch, static_cast<mpfr_ptr> (nullptr));
    return value;
}

float correctlyRounded (Function f, float x) { return static_cast<float> (exactValue (f, x, 24)); }

//==================================================================================================
// Long double references.

/** Below this, the references sum a few Taylor terms instead of calling the C library: faster,
    and the terms left out are under 2^-70 relative. */
constexpr float taylorLimit = 0x1p-10f;

/** Σ w^n / n! for n <= 6, |w| < 2^-7.9, so that the rest is under 2^-70; below 2^-21, n <= 3
    leaves out less than 2^-88. */
long double expTaylor (long double w)
{
    constexpr long double c2 = 1.0L / 2, c3 = 1.0L / 6, c4 = 1.0L / 24, c5 = 1.0L / 120, c6 = 1.0L / 720;
    if (std::fabs (w) < 0x1p-21L)
        return 1.0L + w * (1.0L + w * (c2 + w * c3));
    return 1.0L + w * (1.0L + w * (c2 + w * (c3 + w * (c4 + w * (c5 + w * c6)))));
}

const long double ln2 = std::log (2.0L);
const long double ln60 = std::log (60.0L);

long double referenceTan (float x) { return std::tan (static_cast<long double> (x)); }

long double referenceExp2 (float x)
{
    return std::fabs (x) < taylorLimit ? expTaylor (x * ln2) : std::exp2 (static_cast<long double> (x));
}

long double referenceExp (float x)
{
    return std::fabs (x) < taylorLimit ? expTaylor (x) : std::exp (static_cast<long double> (x));
}

/** 60^x = e^(x ln 60): the product's rounding and ln 60's each cost under 2^-61.9. */
long double referencePow60 (float x)
{
    return std::fabs (x) < taylorLimit ? expTaylor (x * ln60) : std::exp (x * ln60);
}

void referenceSinCos (float x, long double& sine, long double& cosine)
{
    if (std::fabs (x) < taylorLimit)
    {
        // x^11 / 11! and x^10 / 10! are under 2^-70 relative
        const long double t = static_cast<long double> (x) * x;
        sine = x * (1.0L + t * (-1.0L / 6 + t * (1.0L / 120 + t * (-1.0L / 5040 + t * (1.0L / 362880)))));
        cosine = 1.0L + t * (-1.0L / 2 + t * (1.0L / 24 + t * (-1.0L / 720 + t * (1.0L / 40320))));
    }
    else
    {
        sincosl (x, &sine, &cosine); // glibc's, both for little more than the price of one
    }
}

/** Whether a long double reference lies so near a halfway point between floats that its own
    error might put it on the wrong side: 2^-56 relative is 32 times the references' largest
    error. For a normal float, the 40 bits of the 64-bit significand that rounding drops are
    within 2^8 of 1000...0; other values take the general test. */
bool nearHalfway (long double reference)
{
    std::uint64_t significand;
    std::uint16_t signAndExponent;
    std::memcpy (&significand, &reference, sizeof significand);
    std::memcpy (&signAndExponent, reinterpret_cast<const char*> (&reference) + 8, sizeof signAndExponent);
    const int exponent = (signAndExponent & 0x7fff) - 16383;
    if (exponent >= -126 && exponent <= 127)
    {
        const std::uint64_t dropped = significand & ((std::uint64_t (1) << 40) - 1), halfway = std::uint64_t (1) << 39;
        return (dropped > halfway ? dropped - halfway : halfway - dropped) <= (std::uint64_t (1) << 8);
    }
    const long double margin = reference * 0x1p-56L;
    return static_cast<float> (reference - margin) != static_cast<float> (reference + margin);
}

//==================================================================================================
// The runs of tiny arguments whose correctly rounded value a bound decides.

/** Each run's first and last bit pattern, and the value every float of it must give.
    - 2^x for 0 <= x < 2^-24: 1 <= 2^x <= 1 + x ln 2 + (x ln 2)^2 < 1 + 2^-24, the halfway point
      above 1, so it rounds to 1.
    - e^x for -2^-25 <= x <= 0: 1 >= e^x > 1 + x >= 1 - 2^-25, the halfway point below 1 (where
      the spacing is 2^-24), so 1.
    - 60^x for 0 <= x <= 2^-27: 1 <= 60^x <= 1 + y + y^2 with y = x ln 60 <= 0.512 2^-24, below
      1 + 2^-24: 1.
    - sin x for 0 <= x < 2^-12: x >= sin x > x - x^3 / 6 >= x (1 - 2^-26.5), less than half the
      spacing below x (which is at least 2^-25 x, even when x is a power of two): x itself.
    - cos x for 0 <= x < 2^-12: 1 >= cos x > 1 - x^2 / 2 > 1 - 2^-25: 1. */
struct SimpleRange
{
    std::uint32_t first, last;
};

constexpr SimpleRange exp2Simple { 0x00000000u, 0x337fffffu };   // [+0, 2^-24)
constexpr SimpleRange expSimple { 0x80000000u, 0xb3000000u };    // [-2^-25, -0]
constexpr SimpleRange pow60Simple { 0x00000000u, 0x32000000u };  // [+0, 2^-27]
constexpr SimpleRange sinCosSimple { 0x00000000u, 0x397fffffu }; // [+0, 2^-12)

//==================================================================================================

struct Tally
{
    std::uint64_t checked = 0, bySimpleBound = 0, ours = 0, library = 0, arrayForm = 0, byMpfr = 0, slowPathRuns = 0;
    std::uint64_t spotChecks = 0, referenceWrong = 0, slowPathWrong = 0;
    double largestKernelError = 0, seconds = 0;
    std::vector<std::string> examples;

    void add (const Tally& other)
    {
        checked += other.checked;
        bySimpleBound += other.bySimpleBound;
        ours += other.ours;
        library += other.library;
        arrayForm += other.arrayForm;
        byMpfr += other.byMpfr;
        slowPathRuns += other.slowPathRuns;
        spotChecks += other.spotChecks;
        referenceWrong += other.referenceWrong;
        slowPathWrong += other.slowPathWrong;
        largestKernelError = std::max (largestKernelError, other.largestKernelError);
        seconds += other.seconds;
        for (const auto& e : other.examples)
            if (examples.size() < 8)
                examples.push_back (e);
    }

    void example (const char* what, const char* name, float x, float got, float want, const char* wantIs = "correctly rounded")
    {
        if (examples.size() < 8)
        {
            char text[200];
            std::snprintf (text, sizeof text, "%s %s (%a) = %a, %s %a", what, name, x, got, wantIs, want);
            examples.push_back (text);
        }
    }
};

/** Our function, the C library's and our double evaluation before rounding, as static
    functions of one type per function, so that the checking loop inlines them. */
struct TanFunctions
{
    static float ours (float x) { return tessaryMath::tan (x); }
    static float library (float x) { return std::tan (x); }
    static double kernel (float x) { return tessaryMath::detail::tanKernel (x); }
};

struct Exp2Functions
{
    static float ours (float x) { return tessaryMath::exp2 (x); }
    static float library (float x) { return std::exp2 (x); }
    static double kernel (float x) { return tessaryMath::detail::exp2Kernel (x); }
};

struct ExpFunctions
{
    static float ours (float x) { return tessaryMath::exp (x); }
    static float library (float x) { return std::exp (x); }
    static double kernel (float x) { return tessaryMath::detail::expKernel (x); }
};

struct Pow60Functions
{
    static float ours (float x) { return tessaryMath::pow60 (x); }
    static float library (float x) { return std::pow (60.0f, x); }
    static double kernel (float x) { return tessaryMath::detail::pow60Kernel (x); }
};

struct Pow1p3Functions
{
    static float ours (float x) { return tessaryMath::pow1p3 (x); }
    static float library (float x) { return std::pow (x, 1.3f); }
    static double kernel (float x) { return x > 0.0f ? tessaryMath::detail::pow1p3Kernel (x) : 0.0; }
};

struct SinFunctions
{
    static float ours (float x) { return tessaryMath::sin (x); }
    static float library (float x) { return std::sin (x); }
    static double kernel (float x)
    {
        double s, c;
        tessaryMath::detail::sinCosKernel (x, s, c);
        return s;
    }
};

struct CosFunctions
{
    static float ours (float x) { return tessaryMath::cos (x); }
    static float library (float x) { return std::cos (x); }
    static double kernel (float x)
    {
        double s, c;
        tessaryMath::detail::sinCosKernel (x, s, c);
        return c;
    }
};

/** An array form compiled for each instruction set the engine renders with: the baseline, and
    (with g++ on x86-64) AVX2 and AVX-512, each used only where this processor runs it. The engine
    inlines the array forms into a renderer per instruction set; each must give the same bits. */
using ArrayForm = void (*) (const float*, float*, int);

struct ArrayForms
{
    ArrayForm baseline = nullptr, avx2 = nullptr, avx512 = nullptr;

    explicit operator bool() const { return baseline != nullptr; }

    /** The forms this processor runs. */
    std::vector<ArrayForm> here() const
    {
        std::vector<ArrayForm> forms;
        if (baseline != nullptr)
            forms.push_back (baseline);
#if WIDE_ARRAY_FORMS
        __builtin_cpu_init();
        if (avx2 != nullptr && __builtin_cpu_supports ("x86-64-v3"))
            forms.push_back (avx2);
        if (avx512 != nullptr && __builtin_cpu_supports ("x86-64-v4"))
            forms.push_back (avx512);
#endif
        return forms;
    }
};

#if WIDE_ARRAY_FORMS
 #define ARRAY_FORMS(name, call)                                                                                        \
  void name (const float* in, float* out, int n) { call; }                                                              \
  __attribute__ ((target ("arch=x86-64-v3"), flatten)) void name##Avx2 (const float* in, float* out, int n) { call; }   \
  __attribute__ ((target ("arch=x86-64-v4"), flatten)) void name##Avx512 (const float* in, float* out, int n) { call; } \
  const ArrayForms name##Forms { name, name##Avx2, name##Avx512 };
#else
 #define ARRAY_FORMS(name, call)                           \
  void name (const float* in, float* out, int n) { call; } \
  const ArrayForms name##Forms { name, nullptr, nullptr };
#endif

struct Check;
using CheckFloats = void (*) (const Check&, const float* xs, const long double* references, int n, std::uint64_t firstIndex, bool measureKernel, Tally& tally);

/** One function as the checker sees it. */
struct Check
{
    const char* name;
    const char* domain;
    const char* libraryName;
    Function function;
    CheckFloats checkFloats;
    ArrayForms oursArray;             // or all nullptr
    long double (*reference) (float); // nullptr for sin, cos and pow1p3, done apart
    float (*simpleValue) (float);     // on its simple range, or nullptr
    float (*slowPath) (float);
};

constexpr std::uint64_t spotCheckInterval = 4096;

/** Checks a run of floats against their long double references, or, with references null, against
    the simple range's value. */
template <typename Functions>
void checkFloats (const Check& check, const float* xs, const long double* references, int n, std::uint64_t firstIndex, bool measureKernel, Tally& tally)
{
    static thread_local std::vector<float> correct, arrayOut, oursValues, libraryValues;
    static thread_local std::vector<double> kernelValues;
    for (auto* v : { &correct, &arrayOut, &oursValues, &libraryValues })
        v->resize (size_t (n));
    kernelValues.resize (size_t (n));

    // Each function in a loop of its own: the iterations are independent, so the processor
    // overlaps several evaluations, where one at a time would wait out each one's latency. The
    // double evaluations before rounding are only measured outside the simple ranges, where
    // they tell something.
    for (int i = 0; i < n; ++i)
        oursValues[size_t (i)] = Functions::ours (xs[i]);
    for (int i = 0; i < n; ++i)
        libraryValues[size_t (i)] = Functions::library (xs[i]);
    if (references != nullptr && measureKernel)
        for (int i = 0; i < n; ++i)
            kernelValues[size_t (i)] = Functions::kernel (xs[i]);

    // Counted in locals, so that the loop keeps them in registers.
    std::uint64_t oursWrong = 0, libraryWrong = 0, slowPathRuns = 0;
    long double largestError = tally.largestKernelError;

    for (int i = 0; i < n; ++i)
    {
        const float x = xs[i];
        float want;
        if (references != nullptr)
        {
            const long double r = references[i];
            want = static_cast<float> (r);
            if (nearHalfway (r))
            {
                want = correctlyRounded (check.function, x);
                ++tally.byMpfr;
            }

            // The error of the double evaluation (a division only when it grows), and whether
            // the rounding test trusts it.
            if (measureKernel)
            {
                const double y = kernelValues[size_t (i)];
                float rounded;
                slowPathRuns += tessaryMath::detail::roundCertainly (y, rounded) ? 0 : 1;
                const long double difference = std::fabs (static_cast<long double> (y) - r);
                if (difference > largestError * std::fabs (r) && r != 0)
                    largestError = difference / std::fabs (r);
            }
        }
        else
        {
            want = check.simpleValue (x);
        }
        correct[size_t (i)] = want;

        const float got = oursValues[size_t (i)];
        if (bitsOf (got) != bitsOf (want))
        {
            ++oursWrong;
            tally.example ("MISMATCH", check.name, x, got, want);
        }
        libraryWrong += bitsOf (libraryValues[size_t (i)]) != bitsOf (want) ? 1 : 0;

        if ((firstIndex + std::uint64_t (i)) % spotCheckInterval == 0)
        {
            ++tally.spotChecks;
            const float exact = correctlyRounded (check.function, x);
            if (bitsOf (exact) != bitsOf (want))
            {
                ++tally.referenceWrong;
                tally.example ("REFERENCE WRONG", check.name, x, want, exact);
            }
            // The long double reference must also be as close as the halfway test assumes.
            const long double close = exactValue (check.function, x, 113);
            if (references != nullptr && close != 0 && std::fabs ((references[i] - close) / close) > 0x1p-59L)
            {
                ++tally.referenceWrong;
                tally.example ("REFERENCE INACCURATE", check.name, x, float (references[i]), float (close));
            }
            const float slow = check.slowPath (x);
            if (bitsOf (slow) != bitsOf (want))
            {
                ++tally.slowPathWrong;
                tally.example ("SLOW PATH WRONG", check.name, x, slow, want);
            }
        }
    }
    tally.checked += std::uint64_t (n);
    tally.bySimpleBound += references == nullptr ? std::uint64_t (n) : 0;
    tally.ours += oursWrong;
    tally.library += libraryWrong;
    tally.slowPathRuns += slowPathRuns;
    tally.largestKernelError = double (largestError);

    for (const auto oursArray : check.oursArray.here())
    {
        // In pieces of every length from 1 to 67 (through whole and partial blocks) for the first
        // 2278 floats of a run, then of 64 as the engine calls it; every other piece in place.
        std::copy (xs, xs + n, arrayOut.begin());
        int start = 0;
        for (int k = 0; start < n; ++k)
        {
            const int count = std::min (start < 2278 ? k % 67 + 1 : 64, n - start);
            if (k % 2 == 1)
                oursArray (arrayOut.data() + start, arrayOut.data() + start, count);
            else
                oursArray (xs + start, arrayOut.data() + start, count);
            start += count;
        }
        for (int i = 0; i < n; ++i)
            if (bitsOf (arrayOut[size_t (i)]) != bitsOf (correct[size_t (i)]))
            {
                ++tally.arrayForm;
                tally.example ("ARRAY MISMATCH", check.name, xs[i], arrayOut[size_t (i)], correct[size_t (i)]);
            }
    }
}

float sinSlowPath (float x)
{
    float s, c;
    tessaryMath::detail::sinCosSlowPath (x, s, c);
    return s;
}

float cosSlowPath (float x)
{
    float s, c;
    tessaryMath::detail::sinCosSlowPath (x, s, c);
    return c;
}

std::vector<float>& scratch (int n)
{
    static thread_local std::vector<float> values;
    values.resize (size_t (n));
    return values;
}

ARRAY_FORMS (tanArray, tessaryMath::tan (in, out, n))
ARRAY_FORMS (exp2Array, tessaryMath::exp2 (in, out, n))

// The array sinCos one output at a time, as the checks take array forms: sin's check reads the
// sines (with x in the sine array for the pieces done in place), cos's the cosines (with x in the
// cosine array). Between them every float's sine and cosine from the array form is compared, and
// each in-place use is tried.
ARRAY_FORMS (sinArray, tessaryMath::sinCos (in, out, scratch (n).data(), n))
ARRAY_FORMS (cosArray, tessaryMath::sinCos (in, scratch (n).data(), out, n))

float one (float) { return 1.0f; }
float itself (float x) { return x; }

const Check checks[] = {
    { "tan", "[2^-14, 1.414]", "tanf", Function::tan, checkFloats<TanFunctions>, tanArrayForms, referenceTan, nullptr, tessaryMath::detail::tanSlowPath },
    { "exp2", "[-0, 4.5]", "exp2f", Function::exp2, checkFloats<Exp2Functions>, exp2ArrayForms, referenceExp2, one, tessaryMath::detail::exp2SlowPath },
    { "exp", "[-0.125, +0]", "expf", Function::exp, checkFloats<ExpFunctions>, {}, referenceExp, one, tessaryMath::detail::expSlowPath },
    { "pow60", "[-0, 1]", "powf (60, x)", Function::pow60, checkFloats<Pow60Functions>, {}, referencePow60, one, tessaryMath::detail::pow60SlowPath },
    { "pow1p3", "[-0, 1]", "powf (d, 1.3f)", Function::pow1p3, checkFloats<Pow1p3Functions>, {}, nullptr, nullptr, [] (float x) { return x > 0.0f ? tessaryMath::detail::pow1p3SlowPath (x) : 0.0f; } },
    { "sin", "[-0, 6.2831855]", "sinf", Function::sin, checkFloats<SinFunctions>, sinArrayForms, nullptr, itself, sinSlowPath },
    { "cos", "[-0, 6.2831855]", "cosf", Function::cos, checkFloats<CosFunctions>, cosArrayForms, nullptr, one, cosSlowPath },
};

constexpr int numChecks = int (sizeof (checks) / sizeof (checks[0]));

//==================================================================================================
// The work: runs of bit patterns, and for d^1.3f runs of significands.

struct Task
{
    int check;                 // index into checks; sin's tasks also check cos
    std::uint32_t first, last; // bit patterns (inclusive), or significands for pow1p3
    std::uint32_t stride;
    bool simple; // a simple range: compared with the bound's value
};

/** d^y (y = 1.3f exactly) for every d = m 2^e in (0, 1] whose significand m has its 23 fraction
    bits in [first, last]: the reference is m^y = e^(y ln m), once per significand, times 2^(e y)
    from a table that MPFR rounds to long double. m^y is good to 2^-62, the table to 2^-64, the
    product rounds once more: under 2^-61 in all. */
void checkPow1p3 (const Task& task, Tally& tally)
{
    static long double powersOfTwo[150]; // 2^(e y) for e = -149 .. 0
    static std::once_flag once;
    std::call_once (once, [] {
        mpfr_t power;
        mpfr_init2 (power, 64);
        for (int e = -149; e <= 0; ++e)
        {
            mpfr_set_d (power, e * pow1p3Exponent, MPFR_RNDN); // exact
            mpfr_exp2 (power, power, MPFR_RNDN);
            powersOfTwo[e + 149] = mpfr_get_ld (power, MPFR_RNDN);
        }
        mpfr_clear (power);
    });

    const long double y = pow1p3Exponent;
    float xs[160];
    long double references[160];
    for (std::uint64_t fraction = task.first; fraction <= task.last; fraction += task.stride)
    {
        const long double m = 1.0L + std::ldexp (static_cast<long double> (fraction), -23);
        const long double mPower = std::exp (y * std::log (m));
        // m 2^e is a float down to e = -126, and below while m's trailing zeros allow
        const int trailingZeros = fraction == 0 ? 23 : __builtin_ctz (std::uint32_t (fraction));
        const int highestE = fraction == 0 ? 0 : -1, lowestE = std::max (-149, -126 - trailingZeros);
        int n = 0;
        for (int e = highestE; e >= lowestE; --e, ++n)
        {
            const auto f = std::uint32_t (fraction);
            xs[n] = floatOf (e >= -126 ? (std::uint32_t (e + 127) << 23) | f : (0x800000u | f) >> (-126 - e));
            references[n] = mPower * powersOfTwo[e + 149];
        }
        checks[int (Function::pow1p3)].checkFloats (checks[int (Function::pow1p3)], xs, references, n, fraction * 151, fraction % 8 == 0, tally);
    }
}

void checkRun (const Task& task, Tally& tally, Tally& cosTally)
{
    const Check& check = checks[task.check];
    static thread_local std::vector<float> xs;
    static thread_local std::vector<long double> references, cosines;
    const size_t n = size_t ((std::uint64_t (task.last) - task.first) / task.stride + 1);
    xs.resize (n);
    references.resize (n);
    cosines.resize (n);
    for (size_t i = 0; i < n; ++i)
        xs[i] = floatOf (std::uint32_t (task.first + i * task.stride));

    const bool sinCos = check.function == Function::sin;
    if (! task.simple)
        for (size_t i = 0; i < n; ++i)
        {
            if (sinCos)
                referenceSinCos (xs[i], references[i], cosines[i]);
            else
                references[i] = check.reference (xs[i]);
        }

    check.checkFloats (check, xs.data(), task.simple ? nullptr : references.data(), int (n), task.first, true, tally);
    if (sinCos)
        checks[int (Function::cos)].checkFloats (checks[int (Function::cos)], xs.data(), task.simple ? nullptr : cosines.data(), int (n), task.first, true, cosTally);
}

/** Splits [first, last] into tasks of 2^16 floats checked, those within the simple range apart. */
void addRuns (std::vector<Task>& tasks, Function function, std::uint32_t first, std::uint32_t last, std::uint32_t stride, SimpleRange simple = { 1, 0 })
{
    const auto add = [&] (std::uint64_t from, std::uint64_t to, bool isSimple) {
        const std::uint64_t span = std::uint64_t (stride) << 16;
        for (std::uint64_t start = from; start <= to; start += span)
            tasks.push_back ({ int (function), std::uint32_t (start), std::uint32_t (std::min (to, start + span - 1)), stride, isSimple });
    };
    if (simple.first <= simple.last && simple.first <= first && first <= simple.last)
    {
        add (first, std::min (last, simple.last), true);
        if (last > simple.last)
            add (simple.last + 1, last, false);
    }
    else
    {
        add (first, last, false);
    }
}

/** The array forms where an argument lies outside the domain (NaN and infinities too): its whole
    block falls back to the scalar function, whose results the array form must give bit for bit,
    for the arguments inside as well. Each piece mixes the two. */
template <typename Scalar>
void checkOutsideDomain (const Check& check, float lowest, float highest, Scalar scalar, Tally& tally)
{
    const float outside[] = { std::nextafter (lowest, -1.0f), std::nextafter (highest, 10.0f), -1.0f, -0x1p-149f, 100.0f, 1.0e30f,
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    constexpr int size = 200;
    std::vector<float> xs (size), out (size);
    for (int i = 0; i < size; ++i)
        xs[size_t (i)] = i % 23 == 7 ? outside[size_t (i / 23) % std::size (outside)] : lowest + (highest - lowest) * float (i) / float (size);

    for (const auto oursArray : check.oursArray.here())
        for (int piece = 1; piece <= 67; ++piece)
        {
            for (int start = 0; start < size; start += piece)
                oursArray (xs.data() + start, out.data() + start, std::min (piece, size - start));
            for (int i = 0; i < size; ++i)
            {
                const float want = scalar (xs[size_t (i)]);
                if (bitsOf (out[size_t (i)]) != bitsOf (want))
                {
                    ++tally.arrayForm;
                    tally.example ("ARRAY OUTSIDE", check.name, xs[size_t (i)], out[size_t (i)], want, "scalar function");
                }
            }
        }
}
} // namespace

int main (int argc, char** argv)
{
    bool quick = false;
    unsigned threads = std::max (1u, std::thread::hardware_concurrency());
    std::string only;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--quick")
            quick = true;
        else if (arg == "--threads" && i + 1 < argc)
            threads = unsigned (std::max (1, std::atoi (argv[++i])));
        else if (arg == "--only" && i + 1 < argc)
            only = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: %s [--quick] [--threads N] [--only tan|exp2|exp|pow60|pow1p3|sincos]\n", argv[0]);
            return 2;
        }
    }
    const std::uint32_t stride = quick ? 997 : 1;
    const auto wanted = [&] (const char* name) { return only.empty() || only == name; };

    // Every domain as runs of bit patterns (a negative run counts up from -0 in magnitude). A
    // zero whose other sign lies in the domain too gets a run of its own.
    std::vector<Task> tasks;
    const std::uint32_t negativeZero = 0x80000000u;
    if (wanted ("tan"))
        addRuns (tasks, Function::tan, bitsOf (tessaryMath::tanLowest), bitsOf (tessaryMath::tanHighest), stride);
    if (wanted ("exp2"))
    {
        addRuns (tasks, Function::exp2, negativeZero, negativeZero, 1, { negativeZero, negativeZero });
        addRuns (tasks, Function::exp2, 0, bitsOf (tessaryMath::exp2Highest), stride, exp2Simple);
    }
    if (wanted ("exp"))
    {
        addRuns (tasks, Function::exp, 0, 0, 1, { 0, 0 });
        addRuns (tasks, Function::exp, negativeZero, bitsOf (tessaryMath::expLowest), stride, expSimple);
    }
    if (wanted ("pow60"))
    {
        addRuns (tasks, Function::pow60, negativeZero, negativeZero, 1, { negativeZero, negativeZero });
        addRuns (tasks, Function::pow60, 0, bitsOf (tessaryMath::pow60Highest), stride, pow60Simple);
    }
    if (wanted ("pow1p3"))
        for (std::uint32_t start = 0; start < 0x800000u; start += 2048 * stride)
            tasks.push_back ({ int (Function::pow1p3), start, std::min (0x7fffffu, start + 2048 * stride - 1), stride, false });
    if (wanted ("sincos"))
    {
        addRuns (tasks, Function::sin, negativeZero, negativeZero, 1, { negativeZero, negativeZero });
        addRuns (tasks, Function::sin, 0, bitsOf (tessaryMath::sinCosHighest), stride, sinCosSimple);
    }
    if (tasks.empty())
    {
        std::fprintf (stderr, "nothing to check for --only %s\n", only.c_str());
        return 2;
    }

    Tally tallies[numChecks];
    std::mutex tallyLock;
    std::atomic<size_t> next { 0 };
    const auto started = std::chrono::steady_clock::now();

    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back ([&] {
            for (size_t i; (i = next.fetch_add (1)) < tasks.size();)
            {
                const auto& task = tasks[i];
                Tally tally, cosTally;
                const auto taskStart = std::chrono::steady_clock::now();
                if (task.check == int (Function::pow1p3))
                    checkPow1p3 (task, tally);
                else
                    checkRun (task, tally, cosTally);
                const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - taskStart).count();
                // sin and cos share their runs: half the time to each
                const bool shared = task.check == int (Function::sin);
                tally.seconds = shared ? seconds / 2 : seconds;
                cosTally.seconds = shared ? seconds / 2 : 0;
                std::lock_guard<std::mutex> lock (tallyLock);
                tallies[task.check].add (tally);
                if (shared)
                    tallies[int (Function::cos)].add (cosTally);
            }

            // MPFR keeps caches per thread, which would otherwise outlive it.
            mpfr_free_cache();
        });
    for (auto& w : workers)
        w.join();
    const double wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    if (wanted ("tan"))
        checkOutsideDomain (checks[int (Function::tan)], tessaryMath::tanLowest, tessaryMath::tanHighest, TanFunctions::ours, tallies[int (Function::tan)]);
    if (wanted ("exp2"))
        checkOutsideDomain (checks[int (Function::exp2)], tessaryMath::exp2Lowest, tessaryMath::exp2Highest, Exp2Functions::ours, tallies[int (Function::exp2)]);
    if (wanted ("sincos"))
    {
        checkOutsideDomain (checks[int (Function::sin)], tessaryMath::sinCosLowest, tessaryMath::sinCosHighest, SinFunctions::ours, tallies[int (Function::sin)]);
        checkOutsideDomain (checks[int (Function::cos)], tessaryMath::sinCosLowest, tessaryMath::sinCosHighest, CosFunctions::ours, tallies[int (Function::cos)]);
    }

    // d^1.3f's zeros, apart from its enumeration of significands: both give +0.
    if (wanted ("pow1p3"))
    {
        auto& tally = tallies[int (Function::pow1p3)];
        for (const float zero : { 0.0f, -0.0f })
        {
            ++tally.checked;
            ++tally.bySimpleBound;
            if (bitsOf (tessaryMath::pow1p3 (zero)) != 0)
            {
                ++tally.ours;
                tally.example ("MISMATCH", "pow1p3", zero, tessaryMath::pow1p3 (zero), 0.0f);
            }
            if (bitsOf (std::pow (zero, 1.3f)) != 0)
                ++tally.library;
        }
    }

    std::printf ("%s check of tessaryMath against correctly rounded values, %u threads\n\n", quick ? "Quick (every 997th float)" : "Exhaustive", threads);
    std::printf ("%-7s %-16s %11s %10s %5s %6s %9s  %-15s %7s %5s %7s %8s\n", "", "domain", "floats", "(simple)", "ours", "array", "C library", "(function)", "kernel", "slow", "by MPFR", "seconds");
    bool failed = false;
    for (int c = 0; c < numChecks; ++c)
    {
        const auto& tally = tallies[c];
        if (tally.checked == 0)
            continue;
        char kernelError[32];
        std::snprintf (kernelError, sizeof kernelError, "2^%.1f", std::log2 (std::max (tally.largestKernelError, 0x1p-99)));
        std::printf ("%-7s %-16s %11" PRIu64 " %10" PRIu64 " %5" PRIu64 " %6s %9" PRIu64 "  %-15s %7s %5" PRIu64 " %7" PRIu64 " %8.1f\n",
                     checks[c].name, checks[c].domain, tally.checked, tally.bySimpleBound, tally.ours,
                     checks[c].oursArray ? std::to_string (tally.arrayForm).c_str() : "-",
                     tally.library, checks[c].libraryName, kernelError, tally.slowPathRuns, tally.byMpfr, tally.seconds);
        for (const auto& e : tally.examples)
            std::printf ("    %s\n", e.c_str());
        failed |= tally.ours != 0 || tally.arrayForm != 0 || tally.referenceWrong != 0 || tally.slowPathWrong != 0;
    }

    // Every float of d^1.3f's domain, exactly once: its enumeration is not a plain run of bits.
    if (! quick && wanted ("pow1p3") && tallies[int (Function::pow1p3)].checked != std::uint64_t (bitsOf (1.0f)) + 2)
    {
        std::printf ("pow1p3 checked %" PRIu64 " floats, not every float of [-0, 1]\n", tallies[int (Function::pow1p3)].checked);
        failed = true;
    }

    const char* const instructionSets[] = { "the baseline instruction set", "the baseline and AVX2",
                                            "the baseline, AVX2 and AVX-512" };
    std::uint64_t spotChecks = 0;
    for (const auto& tally : tallies)
        spotChecks += tally.spotChecks;
    std::printf ("\n(simple): floats whose value a bound decides (compared all the same). ours: mismatches of the\n"
                 "scalar function; array: of the array form (in pieces of 1 to 67, half of them in place;\n"
                 "sin and cos: the two outputs of the array sinCos, x in place in each), and mixed with\n"
                 "arguments outside the domain, where it must match the scalar function's fall-back; the\n"
                 "array forms as compiled for %s.\n"
                 "kernel: largest relative error of the double evaluation before rounding, outside the simple\n"
                 "ranges (the rounding test allows 2^-47). slow: arguments the rounding test sent to the\n"
                 "double-double slow path. For pow1p3 these two are taken on every 8th significand, as its\n"
                 "double evaluation costs as much as the rest of its check. by MPFR: references too near a\n"
                 "halfway point, rounded by MPFR.\n"
                 "%" PRIu64 " spot checks of the references and the slow path against MPFR.\n"
                 "Wall time %.1f s. %s\n",
                 instructionSets[tanArrayForms.here().size() - 1], spotChecks, wallSeconds, failed ? "FAILED" : "Every result correctly rounded.");
    mpfr_free_cache();
    return failed ? 1 : 0;
}
