/*
 * Tests a tremolo, phaser and delay engine by feeding it known signals and comparing its output,
 * levels and step tables with computed figures or with a second engine. A helper prepares an
 * engine at a sample rate and then applies a set of knob values; the tests go on to process
 * blocks, often a single sample long so that the state after that sample can be read. The
 * comparisons between engines are to the bit, so leftover state or a skipped reset shows up.
 * Blocks are processed in place, which is why inputs are copied wherever they are needed again.
 */
#include "pedals/tessary/TessaryDSP.h"
#include "support/EngineHarness.h"
#include "support/RealtimeProbe.h"
#include "support/SettingsCases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The sample rate is set before the settings are applied, and the engine has processed nothing
// when it is returned. The first block of a test therefore starts from a fresh clock and empty
// delay lines, at the settings given.
std::unique_ptr<TessaryDSP> preparedEngine (double sampleRate, const TessarySettings& settings = {})
{
    auto dsp = std::make_unique<TessaryDSP>();
    dsp->prepare (sampleRate);
    settings.applyTo (*dsp);
    return dsp;
}

juce::AudioBuffer<float> constantBuffer (int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}
} // namespace

TEST (TessaryDSPSettings, DefaultFiguresAt44100)
{
    auto dsp = preparedEngine (44100.0);
    const auto s = dsp->computeBlockSettings();

    EXPECT_EQ (s.mode, 1);
    EXPECT_EQ (s.steps, 4);
    EXPECT_EQ (s.patternIndex, 3); // 0.5 x 7.999 truncates to 3, not 4
    // 3.0984 is the geometric middle of the 0.4 and 24 Hz ends of the rate control: the square
    // root of 0.4 x 24. The next line turns it into samples per step, 44100 / 3.0984 = 14233.
    EXPECT_NEAR (s.rateHz, 3.0984f, 1e-4f);
    EXPECT_NEAR (44100.0f / s.rateHz, 14233.0f, 1.0f);
    // In mode 1 the smoothing time is a fifth of a step: 0.2 / 3.0984 = 0.0645 s.
    EXPECT_NEAR (s.smoothingSeconds, 0.0645f, 1e-4f);
    EXPECT_NEAR (s.shapedDepth, 0.4061f, 1e-4f);
    EXPECT_FLOAT_EQ (s.tremoloAmount, 0.4f);
    EXPECT_FLOAT_EQ (s.phaserAmount, 1.0f);
    EXPECT_FLOAT_EQ (s.delayScale, 0.5f);
    // The dry delay is a fixed time for the mode, so it scales with the sample rate: 1.65 ms x
    // 44.1 samples per ms = 72.765.
    EXPECT_NEAR (s.dryDelaySamples, 72.765f, 1e-3f);
}

TEST (TessaryDSPSettings, ControlsMapToTheirRanges)
{
    struct Case
    {
        TessarySettings settings;
        float rateHz;
        float smoothing;
        int steps;
        int mode;
        float dryDelay;
    };
    // The steps value is rounded, held to 0..4 and used as a power of two: 2.4 gives 4 steps, 9
    // gives 16 and -3 gives 1. Mode is rounded and held to 0..2, so 1.6 and 7 both select 2.
    // Smoothing is a fixed 2 ms in mode 0, and 0.2 or 0.35 of a step in modes 1 and 2, for example
    // 0.35 / 0.4 = 0.875 s. The delays are 0.4, 1.65 and 2.4 ms at 44.1 kHz.
    const Case cases[] = {
        { TessarySettings().with ({ { P::steps, 0.0f }, { P::rate, 0.0f }, { P::depth, 1.0f }, { P::pattern, 0.0f }, { P::mix, 0.5f }, { P::mode, 0.0f } }), 0.4f, 0.002f, 1, 0, 17.64f },
        { TessarySettings().with ({ { P::steps, 4.0f }, { P::rate, 1.0f }, { P::depth, 1.0f }, { P::pattern, 1.0f }, { P::mix, 0.5f }, { P::mode, 2.0f } }), 24.0f, 0.35f / 24.0f, 16, 2, 105.84f },
        { TessarySettings().with ({ { P::steps, 3.0f }, { P::rate, 1.0f }, { P::depth, 0.0f }, { P::pattern, 0.0f }, { P::mix, 0.5f }, { P::mode, 1.0f } }), 24.0f, 0.2f / 24.0f, 8, 1, 72.765f },
        { TessarySettings().with ({ { P::steps, 9.0f }, { P::rate, 0.0f }, { P::depth, 0.5f }, { P::pattern, 0.5f }, { P::mix, 0.5f }, { P::mode, 7.0f } }), 0.4f, 0.875f, 16, 2, 105.84f }, // clamped indices
        { TessarySettings().with ({ { P::steps, -3.0f }, { P::rate, 0.0f }, { P::depth, 0.5f }, { P::pattern, 0.5f }, { P::mix, 0.5f }, { P::mode, -1.0f } }), 0.4f, 0.002f, 1, 0, 17.64f },
        { TessarySettings().with ({ { P::steps, 2.4f }, { P::rate, 0.5f }, { P::depth, 0.5f }, { P::pattern, 0.5f }, { P::mix, 0.5f }, { P::mode, 1.6f } }), 3.0984f, 0.35f / 3.0984f, 4, 2, 105.84f }, // rounded
    };

    for (const auto& c : cases)
    {
        auto dsp = preparedEngine (44100.0, c.settings);
        const auto s = dsp->computeBlockSettings();
        EXPECT_NEAR (s.rateHz, c.rateHz, 1e-3f);
        EXPECT_NEAR (s.smoothingSeconds, c.smoothing, 1e-5f);
        EXPECT_EQ (s.steps, c.steps);
        EXPECT_EQ (s.mode, c.mode);
        EXPECT_NEAR (s.dryDelaySamples, c.dryDelay, 1e-3f);
    }

    // A depth outside 0..1 is clamped before shaping; a pattern below 0 is index 0.
    TessarySettings wild;
    wild.depth = 3.0f;
    wild.pattern = -0.2f;
    auto dsp = preparedEngine (44100.0, wild);
    EXPECT_FLOAT_EQ (dsp->computeBlockSettings().shapedDepth, 1.0f);
    EXPECT_EQ (dsp->computeBlockSettings().patternIndex, 0);
    // The value itself has to be clamped as well as the index: -0.2 x 7.999 would truncate to
    // index 0 anyway, so the index check alone would not show a negative value being passed on.
    EXPECT_EQ (dsp->computeBlockSettings().patternValue, 0.0f);
}

TEST (TessaryDSPPrepare, DelayLinesFollowTheSampleRate)
{
    struct Case
    {
        double sampleRate;
        int length;
    };
    // The expected lengths are 30 ms of samples plus 64: 0.03 x 44100 + 64 = 1387, and 0.03 x 8000
    // + 64 = 304. Because of the constant part, doubling the rate does not double the length.
    for (const auto& c : { Case { 44100.0, 1387 }, Case { 48000.0, 1504 }, Case { 96000.0, 2944 }, Case { 8000.0, 304 } })
        EXPECT_EQ (preparedEngine (c.sampleRate)->getDelayLineLength(), c.length) << c.sampleRate;
}

TEST (TessaryDSPPrepare, SettingsGlideOverThirtyMilliseconds)
{
    // "Binary" at depth 1 on a level-0 step silences the wet path, so with a DC input the output is
    // 1 - mix while mix glides from 0 to 1: it reaches 0 after exactly the ramp length.
    struct Case
    {
        double sampleRate;
        int rampSamples;
    };
    for (const auto& c : { Case { 44100.0, 1323 }, Case { 96000.0, 2880 } })
    {
        // The slowest rate holds the engine on step 0 for the whole test: at 0.4 steps per second
        // a step lasts 2.5 s, while settling and ramp together take less than a quarter of a
        // second.
        const auto settings = settingsCases::twoStepGate.with ({ { P::rate, 0.0f }, { P::mix, 0.0f } });
        auto dsp = preparedEngine (c.sampleRate, settings);
        // 200 ms is a hundred times the 2 ms "Binary" smoothing, which lets the level fall to
        // practically nothing, and it also fills the delay lines with the DC value. Without this
        // the ramp below would be mixed with a fading wet signal or an empty dry delay.
        auto settle = constantBuffer (1, static_cast<int> (c.sampleRate * 0.2), 1.0f);
        dsp->process (settle);
        ASSERT_EQ (dsp->getStepIndex(), 0);
        ASSERT_LT (dsp->getLevel (0), 1e-20f);

        dsp->setParameter (indexOf (P::mix), 1.0f);
        auto ramp = constantBuffer (1, c.rampSamples + 10, 1.0f);
        dsp->process (ramp);

        // Each sample advances the ramp first: sample k carries mix (k + 1) / n.
        const auto n = c.rampSamples;
        // With n = 1323 the checked samples are 0, 661 and 1321, where the output should be 1 -
        // 1/1323, 1 - 662/1323 and 1/1323.
        for (int k : { 0, n / 2, n - 2 })
            EXPECT_NEAR (ramp.getSample (0, k), 1.0f - static_cast<float> (k + 1) / static_cast<float> (n), 5e-5f)
                << c.sampleRate << " sample " << k;
        // The last sample but one must still be above zero, otherwise a ramp that is one sample
        // too short would pass. The two checks after it catch a ramp that is too long or that runs
        // on past its target.
        EXPECT_GT (ramp.getSample (0, n - 2), 0.0f);
        EXPECT_NEAR (ramp.getSample (0, n - 1), 0.0f, 1e-6f) << c.sampleRate;
        EXPECT_NEAR (ramp.getSample (0, n + 5), 0.0f, 1e-6f) << c.sampleRate;
    }
}

TEST (TessaryDSPVoice, BinaryAtFullDepthGatesTheDelayedInput)
{
    // At 40 kHz the "Binary" delay is a whole 16 samples, so the open gate passes the input exactly.
    const double sampleRate = 40000.0;
    const int delay = 16;
    const auto settings = settingsCases::twoStepGate.with ({ { P::rate, 1.0f }, { P::mix, 1.0f } }); // 24 steps/s
    auto dsp = preparedEngine (sampleRate, settings);
    const auto input = noiseBuffer (2, 20000);

    // These counts prove that both branches below really ran. A level stuck half-way would satisfy
    // neither condition and so would otherwise pass without a single comparison.
    int silentChecked = 0, openChecked = 0;
    auto output = input;
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // A view of one sample inside the output buffer: the engine overwrites that sample, and
        // the level read afterwards is the one that belongs to it. With larger blocks just the
        // level at the end of the block could be read.
        juce::AudioBuffer<float> one (output.getArrayOfWritePointers(), 2, i, 1);
        dsp->process (one);

        for (int c = 0; c < 2; ++c)
        {
            const auto level = dsp->getLevel (c);
            // Samples where the smoothed level is on its way between closed and open are skipped,
            // as neither silence nor the plain delayed input is expected there.
            if (level < 1e-6f)
            {
                EXPECT_NEAR (output.getSample (c, i), 0.0f, 1e-5f);
                ++silentChecked;
            }
            else if (level > 1.0f - 1e-5f && i >= delay)
            {
                EXPECT_NEAR (output.getSample (c, i), input.getSample (c, i - delay), 2e-5f);
                ++openChecked;
            }
        }
    }
    EXPECT_GT (silentChecked, 5000);
    EXPECT_GT (openChecked, 5000);
}

TEST (TessaryDSPVoice, MixZeroIsTheInputDelayedByTheDryDelay)
{
    // Cubic interpolation reproduces a straight line exactly, so a ramp shows the fractional delay.
    struct Case
    {
        float mode;
        float delay;
    };
    for (const auto& c : { Case { 0.0f, 17.64f }, Case { 1.0f, 72.765f }, Case { 2.0f, 105.84f } })
    {
        TessarySettings settings;
        settings.mix = 0.0f;
        settings.mode = c.mode;
        auto dsp = preparedEngine (44100.0, settings);

        juce::AudioBuffer<float> ramp (2, 4000);
        for (int i = 0; i < ramp.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                ramp.setSample (ch, i, 1.0e-4f * static_cast<float> (i));

        const auto output = render (*dsp, ramp, 512);
        // Checking starts beyond the longest delay, 105.84 samples, so that the interpolation
        // reads the ramp and not the silence before it. The ramp rises by 1e-4 per sample, so the
        // tolerance of 2e-6 allows a delay error of 0.02 samples. In mode 1, sample 200 should
        // read 1e-4 x (200 - 72.765) = 0.0127235.
        for (int i = 200; i < ramp.getNumSamples(); i += 37)
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (output.getSample (ch, i), 1.0e-4f * (static_cast<float> (i) - c.delay), 2e-6f)
                    << "mode " << c.mode << " sample " << i;
    }
}

TEST (TessaryDSPVoice, DepthZeroLeavesOnlyThePhaserColour)
{
    // With no depth the levels have no audible effect: rate, pattern and steps change nothing.
    const auto input = noiseBuffer (2, 30000);
    TessarySettings a = TessarySettings().with ({ { P::steps, 2.0f }, { P::rate, 0.5f }, { P::depth, 0.0f }, { P::pattern, 0.5f }, { P::mix, 1.0f }, { P::mode, 1.0f } });
    // Differs from the first set in steps, rate and pattern alone; depth, mix and mode must stay
    // equal, or the outputs could not match to the bit.
    TessarySettings b = TessarySettings().with ({ { P::steps, 4.0f }, { P::rate, 1.0f }, { P::depth, 0.0f }, { P::pattern, 0.9f }, { P::mix, 1.0f }, { P::mode, 1.0f } });
    auto first = render (*preparedEngine (44100.0, a), input, 512);
    auto second = render (*preparedEngine (44100.0, b), input, 512);
    EXPECT_TRUE (bitIdentical (first, second));

    // ... but the wet signal is coloured by the phaser, unlike the plain dry path.
    TessarySettings dryOnly = a;
    dryOnly.mix = 0.0f;
    auto dry = render (*preparedEngine (44100.0, dryOnly), input, 512);
    float difference = 0.0f;
    for (int i = 1000; i < input.getNumSamples(); ++i)
        difference = std::max (difference, std::abs (first.getSample (0, i) - dry.getSample (0, i)));
    // The threshold is far above rounding error, so a wet path that merely repeated the dry one
    // would fail. The first 1000 samples are left out to keep the start of the delay lines from
    // deciding the result.
    EXPECT_GT (difference, 0.05f);
}

TEST (TessaryDSPOscillator, OneStepIsASquareInBinaryAndSineCosineOtherwise)
{
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        TessarySettings settings = TessarySettings().with ({ { P::steps, 0.0f }, { P::rate, 0.5f }, { P::depth, 0.5f }, { P::pattern, 0.5f }, { P::mix, 0.5f }, { P::mode, mode } });
        auto dsp = preparedEngine (44100.0, settings);
        // With one step the rate counts whole oscillator cycles, so this is the length of a cycle:
        // about 14233 samples at 3.0984 Hz.
        const int period = juce::roundToInt (44100.0f / dsp->computeBlockSettings().rateHz);

        std::vector<float> left, right;
        auto buffer = noiseBuffer (2, 1);
        for (int i = 0; i < 3 * period; ++i)
        {
            dsp->process (buffer);
            left.push_back (dsp->getLevel (0));
            right.push_back (dsp->getLevel (1));
        }

        // Finds the peak within the last cycle alone, as an offset from that cycle's start. The
        // two cycles before it give the smoothed levels time to settle.
        const auto argMax = [period] (const std::vector<float>& v) {
            return static_cast<int> (std::max_element (v.end() - period, v.end()) - (v.end() - period));
        };

        if (mode == 0.0f)
        {
            EXPECT_EQ (left, right) << "the square is the same on both channels";
            EXPECT_GT (*std::max_element (left.end() - period, left.end()), 0.999f);
            EXPECT_LT (*std::min_element (left.end() - period, left.end()), 0.001f);
        }
        else
        {
            // The right channel runs a quarter cycle ahead of the left (both lag the oscillator
            // equally through the level smoothing).
            const auto lead = (argMax (left) - argMax (right) + period) % period;
            // The offsets wrap at the end of the cycle, hence the added period and the remainder
            // above. With a period of 14233, a left peak at 1000 and a right peak at 11675 give
            // (1000 - 11675 + 14233) % 14233 = 3558, a quarter cycle. The tolerance is a fiftieth
            // of a cycle, 284 samples.
            EXPECT_NEAR (lead, period / 4, period / 50) << "mode " << mode;
            EXPECT_NE (left, right);
        }
    }
}

namespace
{
/** Runs the engine and collects its left table at the start of each of @p passes passes. */
std::vector<std::vector<float>> tablesPerPass (TessaryDSP& dsp, int steps, int passes)
{
    std::vector<std::vector<float>> tables;
    auto buffer = noiseBuffer (2, 1);
    // No step has this index, so a first sample that lands on step 0 counts as the start of a
    // pass.
    int lastStep = -1;
    while (static_cast<int> (tables.size()) < passes)
    {
        dsp.process (buffer);
        // A pass begins where the index changes to 0 from another value. The engine must therefore
        // run at least two steps, or the loop would wait for a change that does not come, and the
        // step count passed in must match the engine's.
        if (dsp.getStepIndex() == 0 && lastStep != 0)
        {
            std::vector<float> table;
            for (int k = 0; k < steps; ++k)
                table.push_back (dsp.getPatternLevel (0, k));
            tables.push_back (table);
        }
        lastStep = dsp.getStepIndex();
    }
    return tables;
}
} // namespace

TEST (TessaryDSPSequencer, DifferencePlaysANewTableEachPassWhileOthersRepeat)
{
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        const auto settings = settingsCases::fastFourSteps.with (P::mode, mode);
        auto dsp = preparedEngine (44100.0, settings);
        const auto tables = tablesPerPass (*dsp, 4, 4);

        for (size_t pass = 1; pass < tables.size(); ++pass)
        {
            if (mode == 2.0f)
                EXPECT_NE (tables[pass], tables[pass - 1]) << "pass " << pass;
            else
                EXPECT_EQ (tables[pass], tables[0]) << "mode " << mode << " pass " << pass;
        }
    }

    // 13x + 5 over four steps: the second pass plays p(4)..p(7) = 57, 70, 83, 96.
    const auto settings = settingsCases::fastFourSteps.with (P::mode, 2.0f);
    auto dsp = preparedEngine (44100.0, settings);
    const auto tables = tablesPerPass (*dsp, 4, 2);
    // The table is stretched so that its lowest value becomes 0 and its highest 1: the range is 96
    // - 57 = 39, and 70 becomes (70 - 57) / 39 = 13/39.
    EXPECT_EQ (tables[1], (std::vector<float> { 0.0f, 13.0f / 39.0f, 26.0f / 39.0f, 1.0f }));
}

TEST (TessaryDSPSequencer, PatternMoveWithinOneIndexDoesNotRegenerate)
{
    // The index is the value x 7.999, truncated: 0.30 gives 2.40 and 0.37 gives 2.96, both index
    // 2, while the 0.40 used further down gives 3.20 and so index 3.
    const auto settings = settingsCases::fastFourSteps.with ({ { P::pattern, 0.30f }, { P::mode, 2.0f } });
    auto dsp = preparedEngine (44100.0, settings);
    auto buffer = noiseBuffer (2, 6000);
    dsp->process (buffer); // into the second pass of the "Difference" sequence

    // The copy has to be taken before the pattern moves, because it carries the clock, delay lines
    // and current table along. Regenerating would put the moved engine back on the first
    // "Difference" pass while the copy stays on the second.
    auto reference = *dsp; // the same engine, left at 0.30
    dsp->setParameter (indexOf (P::pattern), 0.37f);

    auto moved = noiseBuffer (2, 3000, 1.0f, 7);
    auto unmoved = moved;
    dsp->process (moved);
    reference.process (unmoved);
    EXPECT_TRUE (bitIdentical (moved, unmoved));

    // Crossing into index 3 restarts "Difference" with x^3 + 3x + 7: 7, 11, 21, 43 on the left.
    const auto step = dsp->getStepIndex();
    dsp->setParameter (indexOf (P::pattern), 0.40f);
    auto crossed = noiseBuffer (2, 1);
    dsp->process (crossed);
    // Changing the pattern restarts the table but not the sequence: the clock stays on the step it
    // was playing. The new table is stretched by 43 - 7 = 36, so 11 becomes 4/36 and 21 becomes
    // 14/36.
    EXPECT_EQ (dsp->getStepIndex(), step);
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ (dsp->getPatternLevel (0, k), (std::array<float, 4> { 0.0f, 4.0f / 36.0f, 14.0f / 36.0f, 1.0f })[static_cast<size_t> (k)]);
}

TEST (TessaryDSPSequencer, ShrinkingTheStepCountContinuesAtTheLastStep)
{
    TessarySettings settings = TessarySettings().with ({ { P::steps, 4.0f }, { P::rate, 0.5f }, { P::depth, 0.5f }, { P::pattern, 0.5f }, { P::mix, 0.5f }, { P::mode, 1.0f } });
    auto dsp = preparedEngine (44100.0, settings);
    auto one = noiseBuffer (2, 1);
    // Stops on the first sample of step 10, where the phase is still close to 0. That leaves room
    // for the phase to grow by one more sample below without wrapping.
    while (dsp->getStepIndex() != 10)
        dsp->process (one);
    const auto phase = dsp->getStepPhase();

    dsp->setParameter (indexOf (P::steps), 2.0f); // 16 -> 4 steps
    dsp->process (one);
    // The index is held to the last step of the shorter sequence and not wrapped into it, which
    // would give 10 mod 4 = 2.
    EXPECT_EQ (dsp->getStepIndex(), 3);
    // The phase carries on from where it was, so the step keeps its remaining length; a reset
    // would make it smaller than before.
    EXPECT_GT (dsp->getStepPhase(), phase);

    // Plays the rest of the last step to check that the sequence then wraps to 0 at the new
    // length.
    while (dsp->getStepIndex() == 3)
        dsp->process (one);
    EXPECT_EQ (dsp->getStepIndex(), 0);
}

TEST (TessaryDSPChannels, MonoUsesTableZeroAndExtraChannelsPassUnchanged)
{
    const auto stereoInput = noiseBuffer (2, 20000);
    const auto stereo = render (*preparedEngine (44100.0), stereoInput, 512);

    juce::AudioBuffer<float> monoInput (1, 20000);
    monoInput.copyFrom (0, 0, stereoInput, 0, 0, 20000);
    const auto mono = render (*preparedEngine (44100.0), monoInput, 512);
    EXPECT_EQ (std::memcmp (mono.getReadPointer (0), stereo.getReadPointer (0), sizeof (float) * 20000), 0);

    // The first two channels repeat the stereo input, so they must match the stereo render.
    // Channels 2 and 3 hold noise of their own and are compared with the input itself, which means
    // that they do not even get the dry delay.
    auto fourInput = noiseBuffer (4, 20000);
    fourInput.copyFrom (0, 0, stereoInput, 0, 0, 20000);
    fourInput.copyFrom (1, 0, stereoInput, 1, 0, 20000);
    const auto four = render (*preparedEngine (44100.0), fourInput, 512);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (std::memcmp (four.getReadPointer (c), (c < 2 ? stereo : fourInput).getReadPointer (c), sizeof (float) * 20000), 0)
            << "channel " << c;

    // The right level glides on even when only the left channel is processed.
    auto dsp = preparedEngine (44100.0);
    auto monoBlock = noiseBuffer (1, 4000);
    dsp->process (monoBlock);
    EXPECT_NE (dsp->getLevel (1), 0.5f);
}

TEST (TessaryDSPContract, EmptyBlocksAndUnknownIndicesChangeNothing)
{
    const auto input = noiseBuffer (2, 8000);
    const auto reference = render (*preparedEngine (44100.0), input, 256);

    auto dsp = preparedEngine (44100.0);
    // The callback runs before each rendered block, so the empty blocks fall between real ones. If
    // one of them moved the clock or a ramp, or an index out of range changed a setting, the
    // output would part from the reference.
    const auto output = render (*dsp, input, 256, [&] (int start) {
        juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
        dsp->process (noSamples);
        dsp->process (noChannels);
        // The parameter count is the first index past the end; the others test a negative index
        // and the largest possible one.
        dsp->setParameter (numTessaryParameters, 3.0f);
        dsp->setParameter (-1, 3.0f);
        dsp->setParameter (std::numeric_limits<int>::max(), 0.0f);
        juce::ignoreUnused (start);
    });
    EXPECT_TRUE (bitIdentical (output, reference));
}

TEST (TessaryDSPContract, DefaultsNeedNoSetParameterCall)
{
    const auto input = noiseBuffer (2, 8000);
    TessaryDSP untouched;
    untouched.prepare (44100.0);
    EXPECT_TRUE (bitIdentical (render (untouched, input, 512), render (*preparedEngine (44100.0), input, 512)));
}

TEST (TessaryDSPContract, SecondPrepareRestartsWithoutRamps)
{
    const auto settings = settingsCases::busyEightSteps;
    const auto input = noiseBuffer (2, 10000);

    auto used = preparedEngine (44100.0);
    // Leaves audio in the delay lines and moves the clock and levels away from their starting
    // state, so that there is something for the second prepare to clear.
    render (*used, noiseBuffer (2, 30000, 1.0f, 3), 512);
    settings.applyTo (*used);
    // Here the settings come before prepare, while the fresh engine gets them after it. The
    // outputs match only if prepare discards the old state and the new settings apply at once,
    // without a glide from the earlier ones.
    used->prepare (48000.0);

    auto fresh = preparedEngine (48000.0, settings);
    EXPECT_TRUE (bitIdentical (render (*used, input, 512), render (*fresh, input, 512)));
}

TEST (TessaryDSPRealtime, ProcessAllocatesNothingInAnyMode)
{
    auto dsp = preparedEngine (44100.0);
    auto buffer = noiseBuffer (2, 512);

    // Created after the engine and the buffer, because their own allocations would otherwise be
    // counted.
    const RealtimeProbe probe;
    for (int block = 0; block < 44100 * 12 / 512; ++block)
    {
        // 12 seconds make 1033 blocks, so this runs from 0 to 25. The mode changes with each new
        // value and the step count after every third, so the 15 combinations of mode and step
        // count are covered by the first 15 values.
        const int phase = block / 40; // a new setting about every half second
        dsp->setParameter (indexOf (P::mode), static_cast<float> (phase % 3));
        dsp->setParameter (indexOf (P::steps), static_cast<float> ((phase / 3) % 5));
        // The added 0.01 places each value just inside a pattern index: 1/8 + 0.01 = 0.135 gives
        // 0.135 x 7.999 = 1.08, index 1, and 7/8 + 0.01 gives index 7.
        dsp->setParameter (indexOf (P::pattern), static_cast<float> (phase % 8) / 8.0f + 0.01f);
        dsp->setParameter (indexOf (P::rate), 1.0f); // 24 steps per second: many "Difference" wraps
        dsp->process (buffer);
    }
    EXPECT_TRUE (probe.counted().isClean()) << probe.counted();
}

TEST (TessaryDSPRealtime, OutputStaysFiniteAndBoundedAtEveryExtreme)
{
    const auto input = noiseBuffer (2, 11025);
    float worst = 0.0f;

    for (float mode : { 0.0f, 1.0f, 2.0f })
        for (float steps : { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f })
            for (float rate : { 0.0f, 1.0f })
                for (float depth : { 0.0f, 1.0f })
                    for (float mix : { 0.0f, 1.0f })
                    {
                        // The values are in the order steps, rate, depth, pattern, mix, mode. A
                        // new engine for each of the 120 combinations keeps one from affecting the
                        // next.
                        auto dsp = preparedEngine (44100.0, { steps, rate, depth, 0.6f, mix, mode });
                        const auto output = render (*dsp, input, 512);
                        for (int c = 0; c < 2; ++c)
                            for (int i = 0; i < output.getNumSamples(); ++i)
                            {
                                const auto y = output.getSample (c, i);
                                // Must come before the maximum is taken: comparisons with NaN are
                                // false, so std::max would keep the old value and the NaN would go
                                // unnoticed.
                                ASSERT_TRUE (std::isfinite (y));
                                worst = std::max (worst, std::abs (y));
                            }
                    }

    EXPECT_LE (worst, 4.0f);
}

TEST (TessaryDSPRealtime, DamagedInputNeverPoisonsTheOutput)
{
    // NaN is heard as silence and infinities or absurd magnitudes as a bounded signal, so the
    // output stays finite throughout, and once the input is sane again it is exactly what an
    // engine that heard silence (and the bounded values) instead would produce.
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        const auto settings = settingsCases::busyEightSteps.with ({ { P::depth, 1.0f }, { P::mode, mode } });
        auto damaged = noiseBuffer (2, 44100, 0.5f, 21);
        auto cleaned = damaged;
        const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1.0e30f, -3.0e38f };
        // What the engine should make of the value at the same place in the list above: NaN
        // becomes 0, and the rest are limited to 1e6 with their sign kept.
        const float sane[] = { 0.0f, 1.0e6f, -1.0e6f, 1.0e6f, -1.0e6f };
        for (int i = 10000; i < 10512; ++i)
            for (int c = 0; c < 2; ++c)
            {
                // Adding the channel number gives the two sides different bad values at the same
                // moment: at sample 10000 the left gets NaN and the right plus infinity.
                damaged.setSample (c, i, bad[(i + c) % 5]);
                cleaned.setSample (c, i, sane[(i + c) % 5]);
            }

        const auto out = render (*preparedEngine (44100.0, settings), damaged, 256);
        const auto reference = render (*preparedEngine (44100.0, settings), cleaned, 256);
        EXPECT_TRUE (bitIdentical (out, reference)) << "mode " << mode;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (c, i))) << "mode " << mode << " sample " << i;

        // A second later the big values have left the delay lines and the output is bounded again.
        for (int c = 0; c < 2; ++c)
            EXPECT_LE (juce::FloatVectorOperations::findMaximum (out.getReadPointer (c, 20000), 20000), 4.0f);
    }
}

TEST (TessaryDSPContract, ValuesThatAreNotNumbersAreIgnored)
{
    const auto input = noiseBuffer (2, 8000);
    const auto reference = render (*preparedEngine (44100.0), input, 256);

    auto dsp = preparedEngine (44100.0);
    // The bad values are sent again before each block, to every parameter. Infinity has to be
    // ignored like NaN, unlike a finite value out of range, which is clamped: a depth of 3 becomes
    // 1, but an infinite depth leaves the current one in place.
    const auto output = render (*dsp, input, 256, [&] (int) {
        for (int index = 0; index < numTessaryParameters; ++index)
        {
            dsp->setParameter (index, std::numeric_limits<float>::quiet_NaN());
            dsp->setParameter (index, std::numeric_limits<float>::infinity());
        }
    });
    EXPECT_TRUE (bitIdentical (output, reference));
}
