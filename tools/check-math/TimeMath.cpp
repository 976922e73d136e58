/*  Times tessaryMath's functions against the C library's, in nanoseconds per value, on arguments
    like the engine's (blocks of 64 for the array forms). For information only: the figures
    depend on the machine and on what else runs on it.

    Build and run:
        g++ -std=c++17 -O2 -ffp-contract=off -fno-fast-math tools/check-math/TimeMath.cpp -o time-math
        ./time-math */

#include "../../source/pedals/tessary/TessaryMath.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int blockSize = 64;
constexpr int numBlocks = 1024;

/** Keeps the optimiser from dropping the results. */
volatile std::uint32_t sink;

void consume (const float* values, int n)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, values + i, sizeof bits);
        sum += bits;
    }
    sink = sink + sum;
}

/** The best of several passes over every block, in nanoseconds per value. */
template <typename Process>
double nanosecondsPerValue (const std::vector<float>& in, Process process)
{
    std::vector<float> out (in.size());
    double best = 1e30;
    for (int pass = 0; pass < 7; ++pass)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < numBlocks; ++b)
            process (in.data() + b * blockSize, out.data() + b * blockSize, blockSize);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        best = std::min (best, seconds);
        consume (out.data(), int (out.size()));
    }
    return best * 1e9 / double (in.size());
}

/** A scalar function applied value by value. */
template <typename Function>
auto eachValue (Function function)
{
    return [function] (const float* in, float* out, int n) {
        for (int i = 0; i < n; ++i)
            out[i] = function (in[i]);
    };
}

void report (const char* what, double ours, const char* libraryName, double library)
{
    std::printf ("%-22s %6.2f ns   %-26s %6.2f ns\n", what, ours, libraryName, library);
}
} // namespace

int main()
{
    std::vector<float> arguments (size_t (numBlocks * blockSize));
    const auto fill = [&] (auto argument) {
        for (size_t i = 0; i < arguments.size(); ++i)
            arguments[i] = argument (float (i) / float (arguments.size()));
    };

    std::printf ("ns per value, best of 7 passes over %d blocks of %d\n\n", numBlocks, blockSize);

    // The filter's tan (pi f / rate): corners from 250 Hz to 5657 Hz at 48 kHz (up to 0.37).
    fill ([] (float p) { return 3.14159265f * (250.0f + 5407.0f * p) / 48000.0f; });
    report ("tan, array", nanosecondsPerValue (arguments, [] (const float* in, float* out, int n) { tessaryMath::tan (in, out, n); }),
            "std::tan (float)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::tan (x); })));
    report ("tan, scalar", nanosecondsPerValue (arguments, eachValue ([] (float x) { return tessaryMath::tan (x); })),
            "(float) std::tan (double)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return float (std::tan (double (x))); })));

    // The same over the whole domain, where the C library's tanf takes its slower path beyond pi/4.
    fill ([] (float p) { return 1.0e-3f + 1.413f * p; });
    report ("tan to 1.414, array", nanosecondsPerValue (arguments, [] (const float* in, float* out, int n) { tessaryMath::tan (in, out, n); }),
            "std::tan (float)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::tan (x); })));

    fill ([] (float p) { return 4.5f * p; });
    report ("exp2, array", nanosecondsPerValue (arguments, [] (const float* in, float* out, int n) { tessaryMath::exp2 (in, out, n); }),
            "std::exp2 (float)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::exp2 (x); })));
    report ("exp2, scalar", nanosecondsPerValue (arguments, eachValue ([] (float x) { return tessaryMath::exp2 (x); })),
            "(float) std::exp2 (double)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return float (std::exp2 (double (x))); })));

    fill ([] (float p) { return -0.0625f * p; });
    report ("exp", nanosecondsPerValue (arguments, eachValue ([] (float x) { return tessaryMath::exp (x); })),
            "std::exp (float)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::exp (x); })));

    fill ([] (float p) { return p; });
    report ("pow60", nanosecondsPerValue (arguments, eachValue ([] (float x) { return tessaryMath::pow60 (x); })),
            "std::pow (60.0f, x)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::pow (60.0f, x); })));
    report ("pow1p3", nanosecondsPerValue (arguments, eachValue ([] (float x) { return tessaryMath::pow1p3 (x); })),
            "std::pow (d, 1.3f)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::pow (x, 1.3f); })));

    fill ([] (float p) { return p * 6.2831855f; });
    report ("sin", nanosecondsPerValue (arguments, eachValue ([] (float x) { return tessaryMath::sin (x); })),
            "std::sin (float)", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::sin (x); })));
    report ("sinCos (both), array", nanosecondsPerValue (arguments, [] (const float* in, float* out, int n) {
                float s[blockSize], c[blockSize];
                tessaryMath::sinCos (in, s, c, n);
                for (int i = 0; i < n; ++i)
                    out[i] = s[i] + c[i]; }),
            "std::sin + std::cos", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::sin (x) + std::cos (x); })));
    report ("sinCos (both)", nanosecondsPerValue (arguments, [] (const float* in, float* out, int n) {
                for (int i = 0; i < n; ++i)
                {
                    float s, c;
                    tessaryMath::sinCos (in[i], s, c);
                    out[i] = s + c;
                } }),
            "std::sin + std::cos", nanosecondsPerValue (arguments, eachValue ([] (float x) { return std::sin (x) + std::cos (x); })));
    return 0;
}
