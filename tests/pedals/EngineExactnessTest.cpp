// The optimised engine against the plain sample-by-sample form: whole renders must be identical
// to the last bit, for every mode, step count and extreme of the controls, at several sample
// rates and block sizes, including settings that change while it runs.

#include "pedals/tessary/TessaryDSP.h"
#include "support/EngineHarness.h"
#include "support/PlainTessaryDSP.h"

#include <gtest/gtest.h>

namespace
{
template <typename Engine>
juce::AudioBuffer<float> renderWith (double sampleRate, int blockSize, const TessarySettings& settings,
                                     const juce::AudioBuffer<float>& input, bool automate)
{
    Engine engine;
    engine.prepare (sampleRate);
    auto output = input;
    int blockIndex = 0;

    for (int start = 0; start < output.getNumSamples(); start += blockSize, ++blockIndex)
    {
        auto current = settings;
        if (automate)
        {
            // Sweep every control while the engine runs, moving between blocks as a host does.
            const auto t = static_cast<float> (start) / static_cast<float> (output.getNumSamples());
            current.rate = std::fmod (settings.rate + 0.7f * t, 1.0f);
            current.depth = std::fmod (settings.depth + 1.3f * t, 1.0f);
            current.mix = std::fmod (settings.mix + 2.1f * t, 1.0f);
            current.pattern = std::fmod (settings.pattern + 1.7f * t, 1.0f);
            if ((blockIndex / 7) % 4 == 3)
                current.mode = static_cast<float> ((static_cast<int> (settings.mode) + 1) % 3);
        }
        current.applyTo (engine);

        const auto n = std::min (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        engine.process (block);
    }
    return output;
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0)
                return i;
    return -1;
}
} // namespace

TEST (EngineExactness, OptimisedRenderEqualsThePlainFormBitForBit)
{
    const double sampleRates[] = { 44100.0, 48000.0, 96000.0 };
    const int blockSizes[] = { 1, 17, 512, 4096 };

    int compared = 0;
    for (const auto sampleRate : sampleRates)
    {
        const auto input = noiseBuffer (2, static_cast<int> (sampleRate * 0.6), 0.8f, 3);

        for (const auto blockSize : blockSizes)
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
                        {
                            const auto plain = renderWith<PlainTessaryDSP> (sampleRate, blockSize, settings, input, automate);
                            const auto fast = renderWith<TessaryDSP> (sampleRate, blockSize, settings, input, automate);
                            ASSERT_EQ (firstDifference (plain, fast), -1)
                                << sampleRate << " Hz, blocks of " << blockSize << ", mode " << mode << ", steps " << steps
                                << ", rate " << settings.rate << ", depth " << settings.depth << ", automated " << automate;
                            ++compared;
                        }
                }
    }
    EXPECT_EQ (compared, 3 * 4 * 3 * 5 * 2 * 2);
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
            const TessarySettings settings = TessarySettings().with ({ { P::steps, 3.0f }, { P::rate, 0.8f }, { P::depth, 0.7f }, { P::pattern, 0.3f }, { P::mix, 0.6f }, { P::mode, mode } });
            const auto plain = renderWith<PlainTessaryDSP> (44100.0, 300, settings, silent, true);
            const auto fast = renderWith<TessaryDSP> (44100.0, 300, settings, silent, true);
            EXPECT_EQ (firstDifference (plain, fast), -1) << "channels " << input.getNumChannels() << " mode " << mode;
        }
    }
}
