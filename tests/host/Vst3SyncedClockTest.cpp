// The synced clock through the built VST3, driven by a host's process context: the module plays
// the very samples of an engine told the same song positions, and that engine's step and phase at
// the end of every block are the song position's (floor(position / step length) mod steps and its
// fraction), for a table of block sizes, tempi, a tempo change, locates and a loop.

#include "Vst3Instance.h"
#include "host/Vst3ParameterChanges.h"

#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryNoteValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int sixteenth = 12; // the note value's index; its stretch of Rate is the 13th of 16

/** A stretch of song the host plays: from a position, at a tempo, for some samples. */
struct Stretch
{
    double startQuarters, tempoBpm;
    int samples;
};

struct HostCase
{
    std::string name;
    int blockSize;
    std::vector<Stretch> stretches;
};

void PrintTo (const HostCase& c, std::ostream* os) { *os << c.name; }

std::vector<HostCase> hostCases()
{
    std::vector<HostCase> cases;
    for (const int blockSize : { 1, 17, 512, 4096 })
        for (const double tempo : { 60.0, 128.0, 174.0 })
            cases.push_back ({ "Block" + std::to_string (blockSize) + "Tempo" + std::to_string (static_cast<int> (tempo)), blockSize, { { 1.75, tempo, blockSize == 1 ? 12000 : 96000 } } });

    cases.push_back ({ "TempoChange", 256, { { 0.0, 100.0, 48000 }, { 100.0 / 60.0, 160.0, 48000 } } });
    cases.push_back ({ "LocateBackwards", 480, { { 33.0, 120.0, 48000 }, { 2.5, 120.0, 48000 } } });
    cases.push_back ({ "LocateForwards", 480, { { 0.0, 120.0, 48000 }, { 4.0 * 64, 120.0, 48000 } } });
    cases.push_back ({ "Loop", 333, { { 16.0, 140.0, 40000 }, { 16.0, 140.0, 40000 }, { 16.0, 140.0, 40000 } } });
    return cases;
}

class Vst3SyncedClock : public testing::TestWithParam<HostCase>
{
};
} // namespace

TEST_P (Vst3SyncedClock, PlaysTheEngineOfTheSongPositionsSampleForSample)
{
    const auto& c = GetParam();
    const auto rate = (static_cast<float> (sixteenth) + 0.5f) / 16.0f;

    Instance instance;
    ASSERT_TRUE (instance.startProcessing (sampleRate, c.blockSize));

    // Sync on, 16 steps, "Analytical" (whose 1/17 digits tell the sixteen steps apart), pattern 2.
    const auto snap = [] (float v) { return std::round (v * 1000.0f) / 1000.0f; };
    Vst3ParameterChanges changes;
    changes.addPoint (productVst3::parameterIdFor ("sync"), 0, 1.0);
    changes.addPoint (productVst3::parameterIdFor ("steps"), 0, 1.0);
    changes.addPoint (productVst3::parameterIdFor ("rate"), 0, snap (rate));
    changes.addPoint (productVst3::parameterIdFor ("pattern"), 0, 0.3);

    TessaryDSP engine;
    engine.prepare (sampleRate);
    TessarySettings()
        .with ({ { TessaryParameter::sync, 1.0f }, { TessaryParameter::steps, 4.0f }, { TessaryParameter::rate, snap (rate) }, { TessaryParameter::pattern, 0.3f } })
        .applyTo (engine);

    juce::Random random (11);
    juce::AudioBuffer<float> input (2, c.blockSize), output (2, c.blockSize);
    bool first = true;

    for (const auto& stretch : c.stretches)
    {
        const auto quartersPerSample = stretch.tempoBpm / (60.0 * sampleRate);

        for (int done = 0; done < stretch.samples; done += c.blockSize)
        {
            const auto n = std::min (c.blockSize, stretch.samples - done);
            const auto start = stretch.startQuarters + done * quartersPerSample;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    input.setSample (ch, i, random.nextFloat() - 0.5f);

            Vst::ProcessContext context {};
            context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
            context.sampleRate = sampleRate;
            context.tempo = stretch.tempoBpm;
            context.projectTimeMusic = start;

            ASSERT_EQ (instance.process (input.getArrayOfWritePointers(), 2, output.getArrayOfWritePointers(), 2, n,
                                         first ? &changes : nullptr, nullptr, &context),
                       kResultOk);
            first = false;

            juce::AudioBuffer<float> expected (2, n);
            for (int ch = 0; ch < 2; ++ch)
                expected.copyFrom (ch, 0, input, ch, 0, n);
            engine.setTransport ({ true, stretch.tempoBpm, true, start, true });
            engine.process (expected);

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ (std::memcmp (output.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * static_cast<size_t> (n)), 0)
                    << "at " << start << " quarters, channel " << ch;

            // The engine's clock at the block's last sample is the song position's.
            const auto steps = (start + (n - 1) * quartersPerSample) * tessaryStepsPerQuarter (sixteenth);
            const auto phase = steps - std::floor (steps);
            EXPECT_NEAR (engine.getStepPhase(), phase, 1.0e-5);
            if (phase > 1.0e-6 && phase < 1.0 - 1.0e-6)
                ASSERT_EQ (engine.getStepIndex(), static_cast<int> ((static_cast<long long> (std::floor (steps)) % 16 + 16) % 16)) << start;
        }
    }

    instance.stopProcessing();
}

INSTANTIATE_TEST_SUITE_P (Cases, Vst3SyncedClock, testing::ValuesIn (hostCases()),
                          [] (const testing::TestParamInfo<HostCase>& info) { return info.param.name; });
