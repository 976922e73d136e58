// The audio path of the product processor, driven the way hosts drive it, neither allocates, nor
// locks, nor waits.

#include "HostScenario.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "support/BlockScenarios.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

using namespace reliability;

namespace
{
/** Sets a parameter from a normalised value through its parameter object, as the host does. */
void setNormalised (PedalPluginProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

const char* const parameterIds[] = { "steps", "rate", "depth", "pattern", "mix", "mode", "active" };
} // namespace

// Between blocks, on the same thread as a simple host would: parameter changes through the
// parameter objects (every pattern family, step count and pattern, so the tables are regenerated
// again and again), the footswitch, state saved and restored, mono and stereo layouts, prepares.
// Inside processBlock: nothing that allocates, locks or waits, and sane output.
TEST (ProcessorRealtimeSafety, ProcessBlockNeitherAllocatesNorLocksWhateverTheHostDoes)
{
    for (const auto sampleRate : sampleRates)
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz");
        Dice dice (static_cast<std::uint32_t> (sampleRate));
        PedalPluginProcessor processor (createTessaryDescriptor());
        int channels = 2;
        processor.setPlayConfigDetails (channels, channels, sampleRate, maxBlockSize);
        processor.prepareToPlay (sampleRate, maxBlockSize);

        juce::AudioBuffer<float> buffer (2, maxBlockSize);
        juce::MidiBuffer midi;
        SavedStates savedStates;
        RealtimeTotals totals;
        BlockCheck output;
        int processedBlocks = 0;

        for (int block = 0; block < 300; ++block)
        {
            if (dice.oneIn (3))
                for (int n = 1 + dice.below (3); n > 0; --n)
                    setNormalised (processor, parameterIds[dice.below (6)], dice.unit());

            if (dice.oneIn (10))
                setNormalised (processor, "active", dice.oneIn (2) ? 1.0f : 0.0f);

            if (dice.oneIn (12))
                savedStates.save (processor);

            if (! savedStates.empty() && dice.oneIn (12))
                savedStates.restoreOne (processor, dice);

            if (dice.oneIn (16))
            {
                processor.releaseResources();
                channels = 3 - channels;
                ASSERT_TRUE (processor.setBusesLayout (layoutOf (channels)));
                processor.prepareToPlay (sampleRate, maxBlockSize);
            }

            const auto numSamples = nextBlockSize (dice);
            buffer.setSize (channels, numSamples, false, false, true);
            fillNoise (buffer, channels, numSamples, dice);

            {
                const RealtimeProbe probe;
                processor.processBlock (buffer, midi);
                totals.add (probe.counted());
            }

            output.add (buffer, channels, numSamples);
            processedBlocks += numSamples > 0 ? 1 : 0;
        }

        EXPECT_TRUE (totals.isClean()) << totals;
        EXPECT_TRUE (output.finite);
        EXPECT_LE (output.peak, outputBound);
        EXPECT_GT (processedBlocks, 200);
    }
}

// Every pattern of every family and step count in turn, with a block after each change: each one
// regenerates the tables.
TEST (ProcessorRealtimeSafety, RegeneratingEveryPatternOfEveryFamilyNeitherAllocatesNorLocks)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    Dice dice (7);
    RealtimeTotals totals;

    for (int mode = 0; mode < 3; ++mode)
        for (int steps = 0; steps < 5; ++steps)
            for (int pattern = 0; pattern < 8; ++pattern)
            {
                setNormalised (processor, "mode", static_cast<float> (mode) / 2.0f);
                setNormalised (processor, "steps", static_cast<float> (steps) / 4.0f);
                setNormalised (processor, "pattern", (static_cast<float> (pattern) + 0.5f) / 8.0f);
                // The fastest rate, so that "Difference" also reaches the end of its sequence.
                setNormalised (processor, "rate", 1.0f);
                fillNoise (buffer, 2, 64, dice);

                const RealtimeProbe probe;
                processor.processBlock (buffer, midi);
                totals.add (probe.counted());
            }

    EXPECT_TRUE (totals.isClean()) << totals;
}

// Every scenario the block-time benchmark measures, at its block sizes, for a second and a half at
// 48 kHz: long enough for a "Difference" pattern at the fastest rate to start a new pass (and so
// regenerate) on its own. The host's changes come between blocks; the blocks themselves neither
// allocate, nor lock, nor wait.
TEST (ProcessorRealtimeSafety, BlockTimeScenariosNeitherAllocateNorLock)
{
    for (const auto& scenario : blockScenarios::all())
        for (const int blockSize : { 16, 32, 64, 512 })
        {
            SCOPED_TRACE (testing::Message() << scenario.name << ", blocks of " << blockSize);
            PedalPluginProcessor processor (createTessaryDescriptor());
            processor.prepareToPlay (48000.0, blockSize);
            scenario.setUp (processor);
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            Dice dice (static_cast<std::uint32_t> (blockSize));
            RealtimeTotals totals;

            for (int block = 0; block < 72000 / blockSize; ++block)
            {
                scenario.beforeBlock (processor, block);
                fillNoise (buffer, 2, blockSize, dice);

                const RealtimeProbe probe;
                processor.processBlock (buffer, midi);
                totals.add (probe.counted());
            }

            EXPECT_TRUE (totals.isClean()) << totals;
        }
}
