// Hosts that get the order of things or the sample rate wrong: a block before any prepare, and
// prepares at rates that are not positive numbers. Nothing crashes; the audio passes unchanged
// until the processor has been prepared at a usable rate, and a later unusable rate leaves it
// running at the rate it had.

#include "HostScenario.h"
#include "support/AudioComparison.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace reliability;

namespace
{
const double unusableRates[] = { 0.0, -0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::denorm_min() * -1.0 };

class UnusableRate : public testing::TestWithParam<double>
{};
} // namespace

TEST (HostMisuse, BlocksBeforeAnyPreparePassUnchanged)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    Dice dice (2);

    for (const auto numSamples : { 512, 0, 1, 64 })
    {
        buffer.setSize (2, numSamples, false, false, true);
        fillNoise (buffer, 2, numSamples, dice);
        const auto input = buffer;
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (bitIdentical (buffer, input)) << numSamples;
    }
}

TEST_P (UnusableRate, BeforeAUsableOneTheAudioPassesAfterwardsTheOldRateStays)
{
    PedalPluginProcessor processor (createTessaryDescriptor()), reference (createTessaryDescriptor());
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    Dice dice (3);

    processor.prepareToPlay (GetParam(), 256);
    fillNoise (buffer, 2, 256, dice);
    const auto input = buffer;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (bitIdentical (buffer, input));

    // Prepared properly, then handed the unusable rate again: it goes on exactly as an instance
    // that never saw it.
    processor.prepareToPlay (48000.0, 256);
    reference.prepareToPlay (48000.0, 256);
    for (int block = 0; block < 40; ++block)
    {
        if (block == 20)
            processor.prepareToPlay (GetParam(), 256);

        fillNoise (buffer, 2, 256, dice);
        auto expected = buffer;
        processor.processBlock (buffer, midi);
        reference.processBlock (expected, midi);
        ASSERT_TRUE (bitIdentical (buffer, expected)) << "block " << block;
        ASSERT_TRUE (checkBlock (buffer, 2, 256).sane());
    }
}

INSTANTIATE_TEST_SUITE_P (HostMisuse, UnusableRate, testing::ValuesIn (unusableRates));
