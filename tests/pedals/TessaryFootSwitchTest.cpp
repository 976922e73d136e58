/*
 * Checks that switching the pedal off leaves the engine's state where it was. A test descriptor is
 * given the Tessary engine, and two processors built from it receive the same noise in 512-sample
 * blocks. One of them also gets an extra block while off, and the outputs are compared bit for
 * bit.
 */
#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDSP.h"
#include "support/EngineHarness.h"
#include "support/TestDescriptors.h"

#include <gtest/gtest.h>

namespace
{
PedalDescriptor engineDescriptor()
{
    auto d = makeSevenParameterDescriptor();
    d.createDSP = [] { return std::make_unique<TessaryDSP>(); };
    return d;
}

// Copies the range into a new buffer, so processing a block leaves the source intact; start +
// length must stay within the source.
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& source, int start, int length)
{
    juce::AudioBuffer<float> block (source.getNumChannels(), length);
    for (int c = 0; c < source.getNumChannels(); ++c)
        block.copyFrom (c, 0, source, c, start, length);
    return block;
}
} // namespace

TEST (TessaryFootSwitch, OffFreezesTheEngineAndOnResumesFromTheSameState)
{
    // Two instances hear the same blocks, except that one has a switched-off block in between:
    // afterwards both must produce exactly the same audio, so nothing moved while it was off.
    PedalPluginProcessor continuous (engineDescriptor()), interrupted (engineDescriptor());
    for (auto* p : { &continuous, &interrupted })
    {
        p->getValueTreeState().getParameter ("rate")->setValueNotifyingHost (0.9f);
        p->prepareToPlay (44100.0, 512);
    }

    const auto input = noiseBuffer (2, 512 * 6);
    juce::MidiBuffer midi;

    for (int block = 0; block < 6; ++block)
    {
        auto a = slice (input, block * 512, 512);
        auto b = a;
        continuous.processBlock (a, midi);

        // By now the engine has run blocks 0 and 1, so it has state to lose.
        if (block == 2)
        {
            auto& active = *interrupted.getValueTreeState().getParameter ("active");
            active.setValueNotifyingHost (0.0f);
            // processBlock works in place, so a copy goes through and b stays untouched for the
            // comparison and the real run below.
            auto off = b;
            interrupted.processBlock (off, midi);
            EXPECT_TRUE (bitIdentical (off, b)) << "switched off, the block passes unchanged";
            active.setValueNotifyingHost (1.0f);
        }

        interrupted.processBlock (b, midi);
        EXPECT_TRUE (bitIdentical (a, b)) << "block " << block;
    }
}
