// Damaged input through the product processor: blocks holding values that are not numbers,
// infinities or absurd magnitudes must not crash it, must not make its output anything but finite,
// and must not leave it producing garbage (or silence) once the input is sane again.

#include "BadAudio.h"
#include "HostScenario.h"
#include "support/ProcessorHelpers.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <gtest/gtest.h>

using namespace reliability;

namespace
{
struct Voicing
{
    const char* name;
    float steps, mode; // raw values: step choice 0 to 4, mode 0 to 2
};

const Voicing voicings[] = {
    { "Binary16", 4.0f, 0.0f },
    { "Analytical4", 2.0f, 1.0f },
    { "Difference16", 4.0f, 2.0f },
    { "AnalyticalOscillator", 0.0f, 1.0f },
};

using DamageCase = std::tuple<Damage, Voicing, double>;

class DamagedInput : public testing::TestWithParam<DamageCase>
{};
} // namespace

TEST_P (DamagedInput, LeavesOutputFiniteAndRecoversOnceTheInputIsSane)
{
    const auto& [damage, voicing, sampleRate] = GetParam();
    constexpr int blockSize = 256;

    PedalPluginProcessor processor (createTessaryDescriptor());
    processor.prepareToPlay (sampleRate, blockSize);
    setRaw (processor, "steps", voicing.steps);
    setRaw (processor, "mode", voicing.mode);
    setRaw (processor, "rate", 1.0f);
    setRaw (processor, "depth", 1.0f);
    setRaw (processor, "mix", 0.75f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Dice dice (3);
    const auto blocksPerSecond = static_cast<int> (sampleRate / blockSize);

    const auto runClean = [&] (int blocks, BlockCheck& check) {
        for (int b = 0; b < blocks; ++b)
        {
            fillNoise (buffer, 2, blockSize, dice);
            processor.processBlock (buffer, midi);
            check.add (buffer, 2, blockSize);
        }
    };

    BlockCheck before;
    runClean (blocksPerSecond / 10, before);

    // Three damaged blocks in a row; the output may be loud while the damage lasts, but it is a
    // number.
    BlockCheck during;
    for (int b = 0; b < 3; ++b)
    {
        fillNoise (buffer, 2, blockSize, dice);
        damage.apply (buffer, 2, blockSize, b);
        processor.processBlock (buffer, midi);
        during.add (buffer, 2, blockSize);
    }

    // The delay lines hold 30 ms and the phaser forgets within a few more; after a quarter of a
    // second of clean input, the damage is gone.
    BlockCheck settling, after;
    runClean (blocksPerSecond / 4, settling);
    runClean (blocksPerSecond / 10, after);

    EXPECT_TRUE (before.sane());
    EXPECT_TRUE (during.finite);
    EXPECT_TRUE (settling.finite);
    EXPECT_TRUE (after.sane()) << "peak " << after.peak;
    EXPECT_GT (after.peak, 0.05f) << "the pedal went silent";
}

INSTANTIATE_TEST_SUITE_P (
    BadAudio, DamagedInput,
    testing::Combine (testing::ValuesIn (damages), testing::ValuesIn (voicings), testing::Values (8000.0, 48000.0, 384000.0)),
    [] (const testing::TestParamInfo<DamageCase>& info) {
        return std::string (std::get<0> (info.param).name) + "_" + std::get<1> (info.param).name + "_"
               + std::to_string (static_cast<int> (std::get<2> (info.param)));
    });

// A host that sends settings that are not numbers (or beyond their range) through the parameter
// objects: the audio stays finite and the parameters keep values inside their ranges.
TEST (BadAudio, SettingsThatAreNotNumbersLeaveTheOutputFinite)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    Dice dice (5);
    BlockCheck output;
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f, 1.5f, -0.5f };

    for (const auto value : hostile)
        for (auto* parameter : processor.getParameters())
        {
            parameter->setValueNotifyingHost (value);
            fillNoise (buffer, 2, 512, dice);
            processor.processBlock (buffer, midi);
            output.add (buffer, 2, 512);
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        }

    EXPECT_TRUE (output.sane()) << output.peak;
}
