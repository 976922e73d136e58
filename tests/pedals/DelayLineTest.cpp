// The delay line's block reads against the plain sample-by-sample line, to the bit: steady and
// gliding delays (whose reads follow one run of memory, or two), delays that jump about (whose
// reads are gathered one by one), delays beyond the line and NaN, reads across the ring's end,
// and blocks of every length up to the longest. Each on every instruction set the engine is
// compiled for, as the engine inlines the line's code into each of its renderers; on a processor
// without one of them, the test checks the others and then skips, naming the set it could not check.

#include "pedals/tessary/DelayLine.h"
#include "pedals/tessary/TessaryDSP.h"
#include "support/PlainTessaryDSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using ReadBlock = void (*) (const DelayLine&, int, const float*, float*, int);

void readBaseline (const DelayLine& line, int start, const float* delays, float* out, int n)
{
    line.readBlock (start, delays, out, n);
}

#if TESSARY_WIDE_RENDERERS
TESSARY_TARGET ("arch=x86-64-v3")
__attribute__ ((flatten)) void readAvx2 (const DelayLine& line, int start, const float* delays, float* out, int n)
{
    line.readBlock (start, delays, out, n);
}

TESSARY_TARGET ("arch=x86-64-v4")
__attribute__ ((flatten)) void readAvx512 (const DelayLine& line, int start, const float* delays, float* out, int n)
{
    line.readBlock (start, delays, out, n);
}
#endif

struct Reader
{
    const char* name;
    TessaryDSP::InstructionSet set;
    ReadBlock read;
};

std::vector<Reader> everyReader()
{
    std::vector<Reader> readers { { "baseline", TessaryDSP::InstructionSet::baseline, readBaseline } };
#if TESSARY_WIDE_RENDERERS
    readers.push_back ({ "AVX2", TessaryDSP::InstructionSet::avx2, readAvx2 });
    readers.push_back ({ "AVX-512", TessaryDSP::InstructionSet::avx512, readAvx512 });
#endif
    return readers;
}

std::vector<Reader> readersHere()
{
    auto readers = everyReader();
    readers.erase (std::remove_if (readers.begin(), readers.end(), [] (const Reader& r) { return ! TessaryDSP::supports (r.set); }), readers.end());
    return readers;
}

/** Why not every reader could be checked here, or nothing when all were: the test then skips,
    after checking the readers there are, so that a machine without AVX-512 (say) never passes it
    for a check of that set's reader. */
std::string readersNotCheckedHere()
{
#if TESSARY_WIDE_RENDERERS
    std::string missing;
    for (const auto& reader : everyReader())
        if (! TessaryDSP::supports (reader.set))
            missing += (missing.empty() ? "" : ", ") + std::string (reader.name);
    return missing.empty() ? std::string() : "this processor lacks " + missing + ", whose reads were not checked";
#else
    return "this build has no AVX2 or AVX-512 readers: only the baseline reads were checked";
#endif
}

struct DelayCase
{
    const char* name;
    std::function<float (int)> delayAt; // the delay for sample i
};

constexpr int lineLength = 1000;

std::vector<DelayCase> delayCases()
{
    const auto limit = static_cast<float> (lineLength - DelayLine::readMargin);
    auto jumps = std::make_shared<std::vector<float>>();
    std::mt19937 random (5);
    std::uniform_real_distribution<float> anywhere (4.0f, limit);
    for (int i = 0; i < 20000; ++i)
        jumps->push_back (anywhere (random));

    return {
        { "steady", [] (int) { return 139.2f; } },
        { "steady whole", [] (int) { return 4.0f; } },
        { "slow glide", [] (int i) { return 300.0f + 200.0f * std::sin (static_cast<float> (i) * 0.0007f); } },
        { "glide of almost a sample a sample", [] (int i) { return 400.0f + 380.0f * std::sin (static_cast<float> (i) * 0.0025f); } },
        { "fast glide", [] (int i) { return 450.0f + 440.0f * std::sin (static_cast<float> (i) * 0.05f); } },
        { "jumps", [jumps] (int i) { return (*jumps)[static_cast<size_t> (i)]; } },
        { "beyond the line", [limit] (int i) { return i % 3 == 0 ? limit : (i % 3 == 1 ? limit * 4.0f : std::numeric_limits<float>::infinity()); } },
        { "NaN", [] (int i) { return i % 5 == 0 ? 20.5f : std::numeric_limits<float>::quiet_NaN(); } },
    };
}
} // namespace

TEST (DelayLine, BlockReadsEqualThePlainLineBitForBit)
{
    const auto readers = readersHere();
    std::vector<float> input (20000);
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (auto& x : input)
        x = noise (random);

    for (const auto& reader : readers)
        for (const auto& delays : delayCases())
            for (int blockSize : { 1, 15, 16, 17, 63, DelayLine::longestBlock })
            {
                PlainDelayLine plain;
                plain.reset (lineLength);
                DelayLine line;
                line.reset (lineLength);

                float delay[DelayLine::longestBlock], out[DelayLine::longestBlock];
                for (int start = 0; start + blockSize <= static_cast<int> (input.size()); start += blockSize)
                {
                    for (int i = 0; i < blockSize; ++i)
                        delay[i] = delays.delayAt (start + i);

                    const auto position = line.getWritePosition();
                    line.writeBlock (input.data() + start, blockSize);
                    reader.read (line, position, delay, out, blockSize);

                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto expected = plain.readThenWrite (delay[i], input[static_cast<size_t> (start + i)]);
                        ASSERT_EQ (std::memcmp (&expected, out + i, sizeof (float)), 0)
                            << reader.name << ", " << delays.name << ", blocks of " << blockSize << ", sample " << start + i << ": "
                            << expected << " against " << out[i];
                    }
                }
            }

    if (const auto why = readersNotCheckedHere(); ! why.empty())
        GTEST_SKIP() << why;
}
