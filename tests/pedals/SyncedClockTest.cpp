// The tempo-synced step clock: the step and the phase inside it follow the song position, whatever
// the block sizes, tempi, locates and loops; "Difference" tables follow the pass at the position.

#include "pedals/tessary/PatternCatalogue.h"
#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryNoteValues.h"
#include "support/EngineHarness.h"
#include "support/PlainTessaryDSP.h"
#include "support/RealtimeProbe.h"
#include "support/SettingsCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

/** A stretch of song the host plays: from a position, at a tempo, for some samples. */
struct Stretch
{
    double startQuarters;
    double tempoBpm;
    int samples;
    bool playing = true;
};

struct ClockCase
{
    std::string name;
    int blockSize;
    int noteValue; // index into tessaryNoteValues
    int steps;     // 1 runs the oscillator
    std::vector<Stretch> stretches;
};

void PrintTo (const ClockCase& c, std::ostream* os) { *os << c.name; }

float rateFor (int noteValue)
{
    return (static_cast<float> (noteValue) + 0.5f) / static_cast<float> (tessaryNoteValues.size());
}

float stepsChoiceFor (int steps)
{
    return static_cast<float> (std::log2 (steps));
}

/** Where the formula puts sample @p index of a stretch: floor(position / step length) mod steps
    and its fraction. The index is only checked away from a step's edges, where the engine's and
    this rounding may fall on either side. */
void expectClockAt (const TessaryDSP& dsp, const ClockCase& c, double positionQuarters)
{
    const auto steps = positionQuarters * tessaryStepsPerQuarter (c.noteValue);
    const auto whole = std::floor (steps);
    const auto phase = steps - whole;

    const auto observedPhase = c.steps == 1 ? dsp.getOscillatorPhase() : dsp.getStepPhase();
    const auto wrapDistance = std::min (std::abs (observedPhase - phase), 1.0 - std::abs (observedPhase - phase));
    EXPECT_LT (wrapDistance, 1.0e-5) << "at " << positionQuarters << " quarters";

    if (c.steps > 1 && phase > 1.0e-6 && phase < 1.0 - 1.0e-6)
    {
        const auto n = static_cast<std::int64_t> (whole);
        const auto expected = static_cast<int> (((n % c.steps) + c.steps) % c.steps);
        EXPECT_EQ (dsp.getStepIndex(), expected) << "at " << positionQuarters << " quarters";
    }
}

class SyncedClock : public testing::TestWithParam<ClockCase>
{
};

TEST_P (SyncedClock, StepAndPhaseFollowTheSongPosition)
{
    const auto& c = GetParam();
    TessaryDSP dsp;
    dsp.prepare (sampleRate);
    TessarySettings()
        .with ({ { P::sync, 1.0f }, { P::rate, rateFor (c.noteValue) }, { P::steps, stepsChoiceFor (c.steps) }, { P::mode, 0.0f } })
        .applyTo (dsp);

    juce::AudioBuffer<float> block (2, c.blockSize);

    for (const auto& stretch : c.stretches)
    {
        const auto quartersPerSample = stretch.tempoBpm / (60.0 * sampleRate);

        for (int done = 0; done < stretch.samples; done += c.blockSize)
        {
            const auto n = std::min (c.blockSize, stretch.samples - done);
            const auto start = stretch.startQuarters + done * quartersPerSample;
            dsp.setTransport ({ true, stretch.tempoBpm, true, start, stretch.playing });

            block.clear();
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, 0, n);
            dsp.process (view);

            // The clock stands at the block's last sample.
            expectClockAt (dsp, c, start + (n - 1) * quartersPerSample);
        }
    }
}

std::vector<ClockCase> clockCases()
{
    constexpr int sixteenth = 12, eighth = 9, quarter = 6, eighthTriplet = 10;
    const auto seconds = [] (double s) { return static_cast<int> (s * sampleRate); };

    std::vector<ClockCase> cases;

    for (const int blockSize : { 1, 17, 512, 4096 })
        for (const double tempo : { 60.0, 128.0, 174.0 })
            cases.push_back ({ "Block" + std::to_string (blockSize) + "Tempo" + std::to_string (static_cast<int> (tempo)),
                               blockSize,
                               sixteenth,
                               16,
                               { { 3.25, tempo, blockSize == 1 ? seconds (0.3) : seconds (2.5) } } });

    cases.push_back ({ "TempoChangeMidSequence", 512, eighth, 8, { { 0.0, 90.0, seconds (1.3) }, { 1.3 * 1.5, 150.0, seconds (2.0) } } });
    cases.push_back ({ "LocateBackwards", 256, sixteenth, 16, { { 40.0, 120.0, seconds (1.0) }, { 7.3, 120.0, seconds (1.0) } } });
    cases.push_back ({ "LocateForwards", 300, eighthTriplet, 4, { { 1.0, 120.0, seconds (1.0) }, { 256.0, 120.0, seconds (1.0) } } });
    cases.push_back ({ "Loop", 441, quarter, 4, { { 8.0, 140.0, seconds (1.2) }, { 8.0, 140.0, seconds (1.2) }, { 8.0, 140.0, seconds (1.2) } } });
    cases.push_back ({ "PreRoll", 128, sixteenth, 8, { { -2.7, 100.0, seconds (3.0) } } });
    cases.push_back ({ "OscillatorOneCyclePerNoteValue", 333, quarter, 1, { { 5.1, 97.0, seconds (2.0) }, { 0.3, 97.0, seconds (1.0) } } });

    for (int note = 0; note < static_cast<int> (tessaryNoteValues.size()); ++note)
        cases.push_back ({ "NoteValue" + std::to_string (note), 512, note, 16, { { 0.0, 128.0, seconds (9.0) } } });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (Cases, SyncedClock, testing::ValuesIn (clockCases()),
                          [] (const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });
} // namespace

TEST (SyncedClockTransport, StoppedOrWithoutPositionItRunsOnAtTheTempoThenLocksAgain)
{
    TessaryDSP dsp;
    dsp.prepare (sampleRate);
    TessarySettings().with ({ { P::sync, 1.0f }, { P::rate, rateFor (6) }, { P::steps, 4.0f } }).applyTo (dsp);
    juce::AudioBuffer<float> block (2, 480);

    // Playing from 10 quarters, then stopped with the host's cursor elsewhere: the clock runs on
    // from where it was at the host's tempo.
    dsp.setTransport ({ true, 150.0, true, 10.0, true });
    dsp.process (block);
    const auto perBlock = 480 * 150.0 / (60.0 * sampleRate);
    dsp.setTransport ({ true, 150.0, true, 99.0, false });
    dsp.process (block);
    EXPECT_NEAR (dsp.getSyncedPosition(), 10.0 + 2 * perBlock, 1.0e-9);

    // A block without tempo and position (an LV2 host between its time messages): on at the last
    // tempo.
    dsp.setTransport ({});
    dsp.process (block);
    EXPECT_NEAR (dsp.getSyncedPosition(), 10.0 + 3 * perBlock, 1.0e-9);

    // Playing again: locked to the host's position at once.
    dsp.setTransport ({ true, 150.0, true, 64.0, true });
    dsp.process (block);
    EXPECT_NEAR (dsp.getSyncedPosition(), 64.0 + perBlock, 1.0e-9);

    // A host that never gives a tempo or a position (the Standalone app): 120 bpm from 0.
    TessaryDSP standalone;
    standalone.prepare (sampleRate);
    TessarySettings().with (P::sync, 1.0f).applyTo (standalone);
    standalone.process (block);
    standalone.process (block);
    EXPECT_NEAR (standalone.getSyncedPosition(), 2 * 480 * 120.0 / (60.0 * sampleRate), 1.0e-9);
}

TEST (SyncedClockTransport, FromALaterBeatTheStepChangesAtTheSameSamplesAsFromTheStart)
{
    // At 120 bpm and 44.1 kHz every other 1/16 step begins exactly on a sample; the play head's
    // positions (start + samples x tempo) round differently from two starts, yet both engines must
    // change step at the very same sample.
    constexpr double rate = 44100.0, tempo = 120.0, later = 4.0;
    const auto quartersPerSample = tempo / (60.0 * rate);
    const auto offset = static_cast<int> (std::lround (later / quartersPerSample));

    TessaryDSP fromStart, fromLater;
    for (auto* dsp : { &fromStart, &fromLater })
    {
        dsp->prepare (rate);
        settingsCases::syncedDifference16.with (P::rate, rateFor (12)).applyTo (*dsp);
    }

    juce::AudioBuffer<float> sample (2, 1);
    const auto step = [&sample, quartersPerSample] (TessaryDSP& dsp, double start, juce::int64 n) {
        dsp.setTransport ({ true, tempo, true, start + static_cast<double> (n) * quartersPerSample, true });
        sample.clear();
        dsp.process (sample);
        return std::make_pair (dsp.getStepIndex(), dsp.getPatternLevel (0, dsp.getStepIndex()));
    };

    for (int n = 0; n < offset; ++n)
        step (fromStart, 0.0, n);

    for (int n = 0; n < 3 * offset; ++n)
        ASSERT_EQ (step (fromStart, 0.0, offset + n), step (fromLater, later, n)) << "sample " << n;
}

TEST (SyncedClockTransport, SyncOffIgnoresTheTransportToTheBit)
{
    const auto input = noiseBuffer (2, 30000, 0.5f, 9);
    const auto& settings = settingsCases::difference16;

    TessaryDSP plain, told;
    for (auto* dsp : { &plain, &told })
    {
        dsp->prepare (sampleRate);
        settings.applyTo (*dsp);
    }

    double position = 17.0;
    const auto a = render (plain, input, 256);
    const auto b = render (told, input, 256, [&told, &position] (int) {
        told.setTransport ({ true, 133.0, true, position, true });
        position += 3.7;
    });
    EXPECT_TRUE (bitIdentical (a, b));
}

TEST (SyncedClockTransport, ShippedEngineMatchesThePlainFormWhileSynced)
{
    const auto input = noiseBuffer (2, 48000, 0.5f, 4);

    for (const auto& settings : { settingsCases::syncedDifference16.with (P::rate, 0.8f),
                                  TessarySettings().with ({ { P::sync, 1.0f }, { P::steps, 0.0f }, { P::mode, 1.0f }, { P::rate, 0.7f } }) })
    {
        TessaryDSP shipped;
        PlainTessaryDSP plain;
        shipped.prepare (sampleRate);
        plain.prepare (sampleRate);
        settings.applyTo (shipped);
        settings.applyTo (plain);

        const auto playing = [] (TessaryVoiceBase& engine) {
            return [&engine, position = -1.0] (int) mutable {
                engine.setTransport ({ true, 128.0, true, position, true });
                position += 300 * 128.0 / (60.0 * sampleRate);
            };
        };
        EXPECT_TRUE (bitIdentical (render (shipped, input, 300, playing (shipped)), render (plain, input, 300, playing (plain))));
    }
}

TEST (SyncedClockTransport, AllocatesNothingEvenAtALocateDeepIntoADifferenceSong)
{
    TessaryDSP dsp;
    dsp.prepare (sampleRate);
    settingsCases::syncedDifference16.with (P::pattern, 0.9f).applyTo (dsp);
    juce::AudioBuffer<float> block (2, 512);
    dsp.process (block);

    const RealtimeProbe probe;
    for (const double position : { 1.0e6, -3.0, 77.25, 1.0e6 })
    {
        dsp.setTransport ({ true, 174.0, true, position, true });
        dsp.process (block);
    }
    EXPECT_TRUE (probe.counted().isClean()) << probe.counted();
}

namespace
{
int residueModulo100 (const Polynomial& polynomial, std::int64_t x)
{
    const auto xr = ((x % 100) + 100) % 100;
    std::int64_t result = 0;
    for (auto power = polynomial.degree; power >= 0; --power)
    {
        const auto coefficient = polynomial.coefficients[static_cast<std::size_t> (power)];
        result = (result * xr + ((coefficient % 100) + 100) % 100) % 100;
    }
    return static_cast<int> (result);
}

/** The "Difference" tables of pass k from the polynomial itself: p(k n) .. p(k n + n - 1) modulo
    100 on the left and the same 11 values on on the right, each stretched to 0..1. */
std::array<std::vector<float>, 2> expectedDifferenceTables (int patternIndex, int n, std::int64_t pass)
{
    const auto& polynomial = PatternCatalogue::differencePolynomials[static_cast<size_t> (patternIndex)];
    std::array<std::vector<float>, 2> tables;

    for (int t = 0; t < 2; ++t)
    {
        auto& table = tables[static_cast<size_t> (t)];
        for (int k = 0; k < n; ++k)
            table.push_back (static_cast<float> (residueModulo100 (polynomial, pass * n + k + (t == 1 ? 11 : 0)) / 99.0));

        const auto [lo, hi] = std::minmax_element (table.begin(), table.end());
        const auto low = *lo, range = *hi - *lo;
        for (auto& level : table)
            level = range > 0.01f ? (level - low) / range : 0.5f;
    }
    return tables;
}
} // namespace

TEST (SyncedDifference, APassComputedDirectlyEqualsThePassPlayedTo)
{
    // Played from the start: a restart and k moves on.
    for (const int n : { 1, 4, 16 })
        for (const int patternIndex : { 0, 3, 7 })
        {
            const auto patternValue = (static_cast<float> (patternIndex) + 0.5f) / 7.999f;
            StepPatternGenerator played, located;
            played.generate (2, n, patternValue, true);

            for (std::int64_t pass = 0; pass <= 300; ++pass)
            {
                if (pass > 0)
                    played.generate (2, n, patternValue, false);

                located.generateDifferencePass (n, patternValue, pass);
                for (int t = 0; t < 2; ++t)
                    for (int k = 0; k < n; ++k)
                        ASSERT_EQ (located.level (t, k), played.level (t, k)) << "n " << n << " index " << patternIndex << " pass " << pass;
            }
        }
}

TEST (SyncedDifference, FarPassesAndPreRollPassesFollowThePolynomial)
{
    struct Case
    {
        std::int64_t pass;
        int n, patternIndex;
    };
    const Case cases[] = { { 1'000'000, 16, 7 }, { 1'000'000, 4, 5 }, { 123'456'789, 8, 6 }, { -1, 16, 7 }, { -5, 4, 0 }, { -1'000'000, 16, 4 } };

    for (const auto& c : cases)
    {
        StepPatternGenerator located;
        located.generateDifferencePass (c.n, (static_cast<float> (c.patternIndex) + 0.5f) / 7.999f, c.pass);
        const auto expected = expectedDifferenceTables (c.patternIndex, c.n, c.pass);

        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < c.n; ++k)
                EXPECT_EQ (located.level (t, k), expected[static_cast<size_t> (t)][static_cast<size_t> (k)]) << "pass " << c.pass << " step " << k;
    }

    // Played on from pass -1 (pre-roll), the tables reach pass 0 exactly as a restart makes it.
    StepPatternGenerator fromPreRoll, restarted;
    fromPreRoll.generateDifferencePass (16, 0.9f, -1);
    fromPreRoll.generate (2, 16, 0.9f, false);
    restarted.generate (2, 16, 0.9f, true);
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ (fromPreRoll.level (t, k), restarted.level (t, k));
}

TEST (SyncedDifference, TheEngineAfterALocatePlaysThePassAtThePosition)
{
    // 1/16 steps, 16 of them: a pass is four quarter notes, one bar.
    TessaryDSP dsp;
    dsp.prepare (sampleRate);
    const auto settings = settingsCases::syncedDifference16.with ({ { P::rate, rateFor (12) }, { P::pattern, 0.45f } });
    settings.applyTo (dsp);
    juce::AudioBuffer<float> block (2, 64);

    struct Locate
    {
        double quarters;
        std::int64_t pass;
        int step;
    };
    const Locate locates[] = { { 256.0 + 0.1, 64, 0 }, { 4.0 * 1'000'000 + 2.6, 1'000'000, 10 }, { -0.6, -1, 13 }, { 3.9, 0, 15 } };

    for (const auto& locate : locates)
    {
        dsp.setTransport ({ true, 120.0, true, locate.quarters, true });
        dsp.process (block);
        EXPECT_EQ (dsp.getStepIndex(), locate.step) << locate.quarters;

        const auto expected = expectedDifferenceTables (StepPatternGenerator::patternIndexFor (0.45f), 16, locate.pass);
        for (int t = 0; t < 2; ++t)
            for (int k = 0; k < 16; ++k)
                EXPECT_EQ (dsp.getPatternLevel (t, k), expected[static_cast<size_t> (t)][static_cast<size_t> (k)]) << locate.quarters;
    }

    // A settings change while synced recomputes the tables of the pass at the position.
    dsp.setParameter (indexOf (P::pattern), 0.95f);
    dsp.setTransport ({ true, 120.0, true, 40.5, true });
    dsp.process (block);
    const auto expected = expectedDifferenceTables (7, 16, 10);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ (dsp.getPatternLevel (0, k), expected[0][static_cast<size_t> (k)]);
}
