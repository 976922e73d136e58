// The optimised engine against the plain sample-by-sample form: whole renders must be identical
// to the last bit, on every instruction set the engine is compiled for, for every mode, step
// count and extreme of the controls, at several sample rates and block sizes, including settings
// that change while it runs. And against the plain form
// on the C library's elementary functions, which round a value in a thousand or so differently.
// On a processor without one of the instruction sets, the tests that compare every set check the
// others and then skip, naming the set they could not check.

#include "pedals/tessary/TessaryDSP.h"
#include "support/EngineHarness.h"
#include "support/LibraryFunctions.h"
#include "support/PlainTessaryDSP.h"
#include "support/SettingsCases.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
juce::AudioBuffer<float> renderWith (TessaryVoiceBase&& engine, double sampleRate, int blockSize, const TessarySettings& settings,
                                     const juce::AudioBuffer<float>& input, bool automate)
{
    engine.prepare (sampleRate);
    return render (engine, input, blockSize, [&] (int start) {
        auto current = settings;
        if (automate)
        {
            // Sweep every control while the engine runs, moving between blocks as a host does.
            const auto t = static_cast<float> (start) / static_cast<float> (input.getNumSamples());
            current.rate = std::fmod (settings.rate + 0.7f * t, 1.0f);
            current.depth = std::fmod (settings.depth + 1.3f * t, 1.0f);
            current.mix = std::fmod (settings.mix + 2.1f * t, 1.0f);
            current.pattern = std::fmod (settings.pattern + 1.7f * t, 1.0f);
            if ((start / blockSize / 7) % 4 == 3)
                current.mode = static_cast<float> ((static_cast<int> (settings.mode) + 1) % 3);
        }
        current.applyTo (engine);
    });
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0)
                return i;
    return -1;
}
struct Scenario
{
    double sampleRate;
    int blockSize;
    TessarySettings settings;
    bool automate;
    const juce::AudioBuffer<float>& input;
};

std::ostream& operator<< (std::ostream& out, const Scenario& c)
{
    return out << c.sampleRate << " Hz, blocks of " << c.blockSize << ", mode " << c.settings.mode << ", steps " << c.settings.steps
               << ", rate " << c.settings.rate << ", depth " << c.settings.depth << ", automated " << c.automate;
}

/** Every sample rate, block size, mode and step count, each with the controls at their extremes
    and in the middle, held and automated. */
template <typename Check>
void forEveryScenario (Check check)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto input = noiseBuffer (2, static_cast<int> (sampleRate * 0.6), 0.8f, 3);

        for (const auto blockSize : { 1, 17, 512, 4096 })
            for (float mode : { 0.0f, 1.0f, 2.0f })
                for (float steps : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
                {
                    // Extremes of the controls, alternating so that every mode and step count
                    // meets both ends of each.
                    const auto flip = (static_cast<int> (steps) + static_cast<int> (mode)) % 2 == 0;
                    const TessarySettings extremes = TessarySettings().with ({ { P::steps, steps }, { P::rate, flip ? 1.0f : 0.0f }, { P::depth, flip ? 0.0f : 1.0f }, { P::pattern, flip ? 1.0f : 0.0f }, { P::mix, flip ? 0.0f : 1.0f }, { P::mode, mode } });
                    const TessarySettings middle = TessarySettings().with ({ { P::steps, steps }, { P::rate, 0.93f }, { P::depth, 0.5f }, { P::pattern, 0.6f }, { P::mix, 0.5f }, { P::mode, mode } });

                    for (const auto& settings : { extremes, middle })
                        for (bool automate : { false, true })
                            check (Scenario { sampleRate, blockSize, settings, automate, input });
                }
    }
}

using InstructionSet = TessaryDSP::InstructionSet;

const char* nameOf (InstructionSet set)
{
    return set == InstructionSet::baseline ? "baseline" : set == InstructionSet::avx2 ? "AVX2"
                                                                                      : "AVX-512";
}

constexpr InstructionSet everyInstructionSet[] { InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512 };

/** The instruction sets the engine can render with here; each must give the same samples. */
std::vector<InstructionSet> instructionSetsHere()
{
    std::vector<InstructionSet> sets;
    for (auto set : everyInstructionSet)
        if (TessaryDSP::supports (set))
            sets.push_back (set);
    return sets;
}

/** Why a test that compares every instruction set could not compare them all here, or nothing
    when it could: the test then skips, after checking the sets there are, so that a machine
    without AVX-512 (say) never passes it for a check of that set's renderer. */
std::string instructionSetsNotCheckedHere()
{
    std::string missing, checked;
    for (auto set : everyInstructionSet)
    {
        auto& list = TessaryDSP::supports (set) ? checked : missing;
        list += (list.empty() ? "" : ", ") + std::string (nameOf (set));
    }

    if (missing.empty())
        return {};

#if TESSARY_WIDE_RENDERERS
    return "this processor lacks " + missing + ", whose renderers were not checked (only " + checked + ")";
#else
    return "this build has no renderers for " + missing + ", so they were not checked (only " + checked + ")";
#endif
}

TessaryDSP engineWith (InstructionSet set)
{
    TessaryDSP engine;
    EXPECT_TRUE (engine.useInstructionSet (set));
    return engine;
}

} // namespace

TEST (EngineExactness, OptimisedRenderEqualsThePlainFormBitForBit)
{
    const auto sets = instructionSetsHere();
    forEveryScenario ([&sets] (const Scenario& c) {
        const auto plain = renderWith (PlainTessaryDSP(), c.sampleRate, c.blockSize, c.settings, c.input, c.automate);
        for (auto set : sets)
        {
            const auto fast = renderWith (engineWith (set), c.sampleRate, c.blockSize, c.settings, c.input, c.automate);
            ASSERT_EQ (firstDifference (plain, fast), -1) << c << ", " << nameOf (set);
        }
    });

    if (const auto why = instructionSetsNotCheckedHere(); ! why.empty())
        GTEST_SKIP() << why;
}

TEST (EngineExactness, NewEnginesUseTheWidestInstructionSetHere)
{
    EXPECT_EQ (TessaryDSP().getInstructionSet(), instructionSetsHere().back());
}

TEST (EngineExactness, OwnElementaryFunctionsStayCloseToTheCLibrarys)
{
    // Where a C library function is one float step off, a step level moves by about 1e-7; the
    // modulated delay's read point moves with it by a few millionths of a sample, and this
    // test's white noise at -2 dBFS, which changes by up to 1.6 from sample to sample, turns that
    // into up to about 1e-4 at the output (-80 dB). Anything beyond means a function gone wrong.
    static constexpr float bound = 2.0e-4f;
    float largest = 0.0f;
    forEveryScenario ([&largest] (const Scenario& c) {
        // Only the block sizes that change the schedule matter here; one is enough.
        if (c.blockSize != 512)
            return;
        const auto library = renderWith (PlainTessaryDSP (libraryFunctions), c.sampleRate, c.blockSize, c.settings, c.input, c.automate);
        const auto own = renderWith (TessaryDSP(), c.sampleRate, c.blockSize, c.settings, c.input, c.automate);
        for (int ch = 0; ch < own.getNumChannels(); ++ch)
            for (int i = 0; i < own.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (own.getSample (ch, i) - library.getSample (ch, i)));
        EXPECT_LE (largest, bound) << c;
    });
    std::printf ("largest difference from the C library's functions: %g\n", static_cast<double> (largest));
}

TEST (EngineExactness, MonoAndSilenceMatchToo)
{
    for (const auto& input : { noiseBuffer (1, 30000, 0.5f, 9), juce::AudioBuffer<float> (2, 30000) })
    {
        auto silent = input;
        if (input.getNumChannels() == 2)
            silent.clear();
        for (float mode : { 0.0f, 1.0f, 2.0f })
        {
            const auto settings = settingsCases::busyEightSteps.with (P::mode, mode);
            const auto plain = renderWith (PlainTessaryDSP(), 44100.0, 300, settings, silent, true);
            for (auto set : instructionSetsHere())
            {
                const auto fast = renderWith (engineWith (set), 44100.0, 300, settings, silent, true);
                EXPECT_EQ (firstDifference (plain, fast), -1) << "channels " << input.getNumChannels() << " mode " << mode << ", " << nameOf (set);
            }
        }
    }

    if (const auto why = instructionSetsNotCheckedHere(); ! why.empty())
        GTEST_SKIP() << why;
}
