// The step display's path from the audio thread to the editor: what the processor publishes after
// each block names the step the engine plays and holds its tables' levels (each mode, 1 to 16
// steps, free and synced at chosen song positions), it goes dark with the footswitch off, and a
// pedal without a display publishes nothing.

#include "support/EngineHarness.h"
#include "support/ProcessorHelpers.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "pedals/tessary/TessaryNoteValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;

/** A play head at a song position that moves on with each block. */
struct MovingSong : juce::AudioPlayHead
{
    // The test moves the position on itself; getPosition only reports it, however often it is
    // asked.
    double quarters = 0.0, tempo = 120.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (tempo);
        info.setPpqPosition (quarters);
        info.setIsPlaying (true);
        return info;
    }
};

struct DisplayCase
{
    std::string name;
    float mode, steps; // raw: mode 0..2, steps choice 0..4
    bool synced = false;
    double startQuarters = 0.0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DisplayCase. Failures then show the name instead of raw bytes.
void PrintTo (const DisplayCase& c, std::ostream* os) { *os << c.name; }

std::vector<DisplayCase> displayCases()
{
    std::vector<DisplayCase> cases;
    const char* modes[] = { "Binary", "Analytical", "Difference" };
    // Pairs the number of steps with its raw choice, where steps = 2 to the power of the choice:
    // choice 3 gives 8.
    const std::pair<const char*, float> lengths[] = { { "1", 0.0f }, { "2", 1.0f }, { "8", 3.0f }, { "16", 4.0f } };

    for (int mode = 0; mode < 3; ++mode)
        for (const auto& [label, steps] : lengths)
            cases.push_back ({ std::string (modes[mode]) + label, static_cast<float> (mode), steps });

    // The synced cases start on a bar line (32 quarters, nine bars in at 4/4 counting from one),
    // far into the song off the beat, and before its start, where positions are negative.
    cases.push_back ({ "SyncedBinary16AtBar9", 0.0f, 4.0f, true, 32.0 });
    cases.push_back ({ "SyncedDifference16FarIntoTheSong", 2.0f, 4.0f, true, 4.0 * 1000.0 + 1.25 });
    cases.push_back ({ "SyncedAnalytical8BeforeTheSong", 1.0f, 3.0f, true, -3.5 });
    return cases;
}

class StepDisplay : public testing::TestWithParam<DisplayCase>
{
};
} // namespace

TEST_P (StepDisplay, NamesTheStepThatPlaysAndHoldsTheTablesAfterEveryBlock)
{
    const auto& c = GetParam();
    PedalPluginProcessor processor (createTessaryDescriptor());
    // The middle of slot 12 out of 16 equal slots: 12.5 / 16 = 0.78125. Rounding to 0.781 below
    // still leaves it in that slot (0.781 * 16 = 12.496), the index used for the synced step
    // check.
    const auto rate = (12.0f + 0.5f) / 16.0f; // 1/16 when synced; a fast free rate otherwise
    const auto settings = TessarySettings().with ({ { P::mode, c.mode }, { P::steps, c.steps }, { P::rate, std::round (rate * 1000.0f) / 1000.0f }, { P::pattern, 0.3f }, { P::sync, c.synced ? 1.0f : 0.0f } });
    for (const auto& entry : tessaryParameterTable)
        setRaw (processor, entry.id, settings[entry.parameter]);

    // The engine played alongside, told the same: what the display must show.
    TessaryDSP engine;
    engine.prepare (sampleRate);
    settings.applyTo (engine);

    MovingSong song;
    song.quarters = c.startQuarters;
    processor.setPlayHead (&song);
    processor.prepareToPlay (sampleRate, 512);

    auto input = noiseBuffer (2, 48000, 0.1f);
    int checkedBlocks = 0;

    for (int start = 0; start + 480 <= input.getNumSamples(); start += 480)
    {
        // Two copies of the same input, because processor and engine both work in place.
        juce::AudioBuffer<float> block (2, 480), expected (2, 480);
        for (int ch = 0; ch < 2; ++ch)
        {
            block.copyFrom (ch, 0, input, ch, start, 480);
            expected.copyFrom (ch, 0, input, ch, start, 480);
        }

        juce::MidiBuffer midi;
        processor.processBlock (block, midi);
        engine.setTransport ({ true, song.tempo, true, song.quarters, true });
        engine.process (expected);
        // Moved on only after both have played the block, so they see the same position. At 120
        // bpm, 480 samples are 480 * 120 / (60 * 48000) = 0.02 quarters.
        song.quarters += 480 * song.tempo / (60.0 * sampleRate);

        StepDisplayFrame frame;
        // The first read takes the frame and the second finds nothing new, so a reader can tell
        // whether it has to redraw.
        ASSERT_TRUE (processor.readStepDisplay (frame)) << "a frame after every block";
        EXPECT_FALSE (processor.readStepDisplay (frame)) << "and only one";
        ASSERT_TRUE (frame.playing);

        const auto steps = 1 << static_cast<int> (c.steps);
        EXPECT_EQ (frame.numSteps, steps);

        // A single step has no pattern to walk through, so the display follows the oscillator
        // phase instead of a step index.
        if (steps == 1)
        {
            // The oscillator: its cycle over the lights, the light of its phase marked.
            ASSERT_EQ (frame.numLights, TessaryVoiceBase::oscillatorLights);
            // The cast cuts off the fraction, so a light stays marked until the phase reaches the
            // next one.
            EXPECT_EQ (frame.currentLight, static_cast<int> (engine.getOscillatorPhase() * TessaryVoiceBase::oscillatorLights));
        }
        else
        {
            ASSERT_EQ (frame.numLights, steps);
            EXPECT_EQ (frame.currentLight, engine.getStepIndex()) << "at sample " << start + 480;
            // Compared exactly: processor and engine get the same settings and input, so even a
            // small difference in a level means the frame is not from this block's tables.
            for (int step = 0; step < steps; ++step)
                for (int table = 0; table < 2; ++table)
                    ASSERT_EQ (frame.levels[static_cast<size_t> (table)][static_cast<size_t> (step)], engine.getPatternLevel (table, step))
                        << "step " << step << " table " << table << " at sample " << start + 480;

            if (c.synced)
            {
                // The step of the song position at the block's last sample.
                const auto lastQuarters = song.quarters - song.tempo / (60.0 * sampleRate);
                // The small addition keeps a position that rounding left just below a step
                // boundary from counting as the step before. floor, unlike a cast, also rounds
                // down before the song starts.
                const auto stepNumber = static_cast<long long> (std::floor (lastQuarters * tessaryStepsPerQuarter (12) + 1.0e-9));
                // % keeps the sign of a negative number, so the length is added and the remainder
                // taken again. At 4 steps per quarter, -3.5 quarters is step -14; with 8 steps,
                // -14 % 8 = -6, and -6 + 8 = 2.
                EXPECT_EQ (frame.currentLight, static_cast<int> (((stepNumber % steps) + steps) % steps)) << lastQuarters;
            }
        }
        ++checkedBlocks;
    }

    // 48000 samples in blocks of 480; guards against a loop that checked nothing.
    EXPECT_EQ (checkedBlocks, 100);
    // The song is declared after the processor and is destroyed before it, so the pointer is taken
    // back first.
    processor.setPlayHead (nullptr);
}

// The case name becomes part of the test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P (Settings, StepDisplay, testing::ValuesIn (displayCases()),
                          [] (const testing::TestParamInfo<DisplayCase>& info) { return info.param.name; });

TEST (StepDisplayWhenOff, GoesDarkWithTheFootswitchAndBackWithThePattern)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    // Choice 4 means 16 steps, the number of lights expected at the end.
    setRaw (processor, "steps", 4.0f);
    processor.prepareToPlay (sampleRate, 64);
    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;
    StepDisplayFrame frame;

    block.clear();
    processor.processBlock (block, midi);
    ASSERT_TRUE (processor.readStepDisplay (frame));
    EXPECT_TRUE (frame.playing);

    setRaw (processor, "active", 0.0f);
    processor.processBlock (block, midi);
    // A block with the footswitch off still publishes a frame, marked as not playing. Without it
    // the reader would keep showing the last lit step.
    ASSERT_TRUE (processor.readStepDisplay (frame));
    EXPECT_FALSE (frame.playing);

    setRaw (processor, "active", 1.0f);
    processor.processBlock (block, midi);
    ASSERT_TRUE (processor.readStepDisplay (frame));
    EXPECT_TRUE (frame.playing);
    EXPECT_EQ (frame.numLights, 16);
}

TEST (StepDisplayWithoutOne, APedalWithoutADisplayPublishesNothing)
{
    auto descriptor = createTessaryDescriptor();
    // Only the display list is emptied; the DSP stays the same and still processes the block.
    descriptor.stepDisplays.clear();
    PedalPluginProcessor processor (descriptor);
    processor.prepareToPlay (sampleRate, 64);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);

    StepDisplayFrame frame;
    EXPECT_FALSE (processor.readStepDisplay (frame));
}

TEST (LatestValue, ReadsTheNewestValueOnceAndNeverAnOlderOne)
{
    LatestValue<int> latest;
    int value = -1;
    // A read with nothing new returns false and leaves the caller's value alone.
    EXPECT_FALSE (latest.read (value));
    EXPECT_EQ (value, -1);

    // Three writes without a read in between: the reader gets only the last, and the 1 and 2 do
    // not turn up later.
    latest.write (1);
    latest.write (2);
    latest.write (3);
    ASSERT_TRUE (latest.read (value));
    EXPECT_EQ (value, 3);
    EXPECT_FALSE (latest.read (value));

    // Sixteen rounds of one write and one read, from 4 to 19, check that each value is seen by the
    // very next read, well beyond the first few exchanges.
    for (int i = 4; i < 20; ++i)
    {
        latest.write (i);
        ASSERT_TRUE (latest.read (value));
        EXPECT_EQ (value, i);
    }
}
