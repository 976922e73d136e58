// What a listener hears while a control moves, through the built VST3: a quiet sine plays, settles,
// and then one control changes at a block's start. Two figures tell a click or a warble from the
// pedal's own movement: the largest sample-to-sample jump in the 50 ms after the change, over the
// largest in the same stretch of the song played without the change, with the old settings and with
// the new ones throughout; and the largest short-term pitch deviation there (cycle by cycle, from
// rising zero crossing to rising zero crossing, in cents from the tone). The bounds are what the
// pedal does today, with a margin: a change that starts to click or to warble more fails here.
//
// Some changes are audible on purpose: the footswitch switches hard, without a crossfade, and the
// effect comes back with the state it had; a new Mode glides the voicing (the dry delay among it)
// over 30 ms, which bends even the dry part of the sound.

#include "Vst3Instance.h"
#include "host/Vst3ParameterChanges.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr float amplitude = 0.1f;
constexpr double toneHz = 441.0;
constexpr int changeAt = 48000 - (48000 % blockSize); // a block's start, a second in
constexpr int windowLength = 2400;                    // 50 ms

/** A control's normalised value, as the host sends it. */
struct Setting
{
    const char* id;
    double normalised;
};

struct ListenerCase
{
    std::string name;
    std::vector<Setting> before; // on top of the defaults, from the start
    std::vector<Setting> change; // at changeAt
    double jumpRatioBound;       // largest jump after the change over the unchanged stretch's
    double centsBound;           // largest pitch deviation after the change, in cents
    bool locate = false;         // the host moves the song position at changeAt instead
};

void PrintTo (const ListenerCase& c, std::ostream* os) { *os << c.name; }

// Choices as normalised values: steps 0..4 over 0..1, mode 0..2 over 0..1.
constexpr double steps (int index) { return index / 4.0; }
constexpr double mode (int index) { return index / 2.0; }

std::vector<ListenerCase> listenerCases()
{
    // Jumps: no change may jump more than half as far again as the steadier of the two settings
    // does by itself, but the footswitch, which switches hard. Pitch: today's deviation and half
    // as much again; the new Mode's voicing glides over 30 ms and bends the tone on purpose, and a
    // Mix change crossfades the dry sound into the phase-shifted wet one.
    constexpr double noClick = 1.5, hardSwitch = 20.0;
    const char* modeNames[] = { "Binary", "Analytical", "Difference" };
    const double modeCents[3][3] = { { 0.0, 150.0, 430.0 }, { 140.0, 0.0, 80.0 }, { 220.0, 60.0, 0.0 } };

    std::vector<ListenerCase> cases;
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            if (from != to)
                cases.push_back ({ std::string ("Mode") + modeNames[from] + "To" + modeNames[to],
                                   { { "mode", mode (from) }, { "depth", 0.7 } },
                                   { { "mode", mode (to) } },
                                   noClick,
                                   modeCents[from][to] });

    cases.push_back ({ "StepsUp", { { "steps", steps (1) } }, { { "steps", steps (4) } }, noClick, 20.0 });
    cases.push_back ({ "StepsDown", { { "steps", steps (4) } }, { { "steps", steps (0) } }, noClick, 20.0 });
    cases.push_back ({ "Pattern", { { "steps", steps (3) } }, { { "pattern", 0.9 } }, noClick, 20.0 });
    cases.push_back ({ "SyncOn", {}, { { "sync", 1.0 } }, noClick, 20.0 });
    cases.push_back ({ "SyncOff", { { "sync", 1.0 } }, { { "sync", 0.0 } }, noClick, 20.0 });
    cases.push_back ({ "DepthUp", { { "depth", 0.0 } }, { { "depth", 1.0 } }, noClick, 25.0 });
    cases.push_back ({ "DepthDown", { { "depth", 1.0 } }, { { "depth", 0.0 } }, noClick, 25.0 });
    cases.push_back ({ "MixUp", { { "mix", 0.0 } }, { { "mix", 1.0 } }, noClick, 110.0 });
    cases.push_back ({ "MixDown", { { "mix", 1.0 } }, { { "mix", 0.0 } }, noClick, 110.0 });
    cases.push_back ({ "FootswitchOff", { { "depth", 1.0 } }, { { "active", 0.0 } }, hardSwitch, 4000.0 });
    cases.push_back ({ "FootswitchOn", { { "depth", 1.0 }, { "active", 0.0 } }, { { "active", 1.0 } }, hardSwitch, 510.0 });
    cases.push_back ({ "LocateWhileSynced", { { "sync", 1.0 }, { "steps", steps (4) } }, {}, noClick, 20.0, true });
    return cases;
}

enum class Change
{
    never,
    atChangeAt,
    fromTheStart
};

/** Plays the sine through a new instance for two seconds, with the case's change (or locate)
    never, at changeAt or from the start. Returns the left channel. */
std::vector<float> play (const ListenerCase& c, Change when)
{
    const auto changeBlock = when == Change::atChangeAt ? changeAt : (when == Change::fromTheStart ? 0 : -1);

    Instance instance;
    EXPECT_TRUE (instance.startProcessing (sampleRate, blockSize));

    const auto total = 2 * static_cast<int> (sampleRate);
    std::vector<float> heard;
    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
    double songQuarters = 0.0;
    const auto quartersPerSample = 120.0 / (60.0 * sampleRate);

    for (int start = 0; start < total; start += blockSize)
    {
        Vst3ParameterChanges changes;
        if (start == 0)
            for (const auto& s : c.before)
                changes.addPoint (productVst3::parameterIdFor (s.id), 0, s.normalised);
        if (start == changeBlock)
        {
            for (const auto& s : c.change)
                changes.addPoint (productVst3::parameterIdFor (s.id), 0, s.normalised);
            if (c.locate)
                songQuarters += 37.3; // somewhere else in the song, off the grid
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (ch, i, amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * toneHz * (start + i) / sampleRate)));

        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = sampleRate;
        context.tempo = 120.0;
        context.projectTimeMusic = songQuarters;

        EXPECT_EQ (instance.process (input.getArrayOfWritePointers(), 2, output.getArrayOfWritePointers(), 2, blockSize, &changes, nullptr, &context), kResultOk);
        heard.insert (heard.end(), output.getReadPointer (0), output.getReadPointer (0) + blockSize);
        songQuarters += blockSize * quartersPerSample;
    }

    instance.stopProcessing();
    return heard;
}

double largestJump (const std::vector<float>& x, int from, int length)
{
    double jump = 0.0;
    for (int i = from; i < from + length; ++i)
        jump = std::max (jump, std::abs (static_cast<double> (x[static_cast<size_t> (i)]) - x[static_cast<size_t> (i - 1)]));
    return jump;
}

/** The largest deviation from the tone, in cents, of the cycles (rising zero crossing to rising
    zero crossing, placed between samples) that end in the stretch. */
double largestPitchDeviation (const std::vector<float>& x, int from, int length)
{
    double deviation = 0.0, lastCrossing = -1.0;
    for (int i = from - 400; i < from + length; ++i)
    {
        const auto a = x[static_cast<size_t> (i - 1)], b = x[static_cast<size_t> (i)];
        if (a < 0.0f && b >= 0.0f)
        {
            const auto crossing = (i - 1) + a / (a - b);
            if (lastCrossing >= 0.0 && i >= from)
            {
                const auto hz = sampleRate / (crossing - lastCrossing);
                deviation = std::max (deviation, std::abs (1200.0 * std::log2 (hz / toneHz)));
            }
            lastCrossing = crossing;
        }
    }
    return deviation;
}

class ListenerTest : public testing::TestWithParam<ListenerCase>
{
};
} // namespace

TEST_P (ListenerTest, NoClickOrWarbleBeyondThePedalsOwnWhenAControlMoves)
{
    const auto& c = GetParam();
    const auto changed = play (c, Change::atChangeAt);
    const auto before = play (c, Change::never);
    const auto after = play (c, Change::fromTheStart);

    const auto jump = largestJump (changed, changeAt, windowLength);
    const auto steadyJump = std::max ({ largestJump (before, changeAt, windowLength), largestJump (after, changeAt, windowLength), 1.0e-9 });
    const auto cents = largestPitchDeviation (changed, changeAt, windowLength);
    const auto steadyCents = std::max (largestPitchDeviation (before, changeAt, windowLength), largestPitchDeviation (after, changeAt, windowLength));

    std::cout << std::fixed << std::setprecision (4) << std::setw (28) << std::left << c.name << " jump " << jump << " (unchanged "
              << steadyJump << ", ratio " << jump / steadyJump << "), pitch deviation " << std::setprecision (1) << cents
              << " cents (unchanged " << steadyCents << ")" << std::endl;

    EXPECT_LE (jump / steadyJump, c.jumpRatioBound);
    EXPECT_LE (cents, c.centsBound);
}

INSTANTIATE_TEST_SUITE_P (Changes, ListenerTest, testing::ValuesIn (listenerCases()),
                          [] (const testing::TestParamInfo<ListenerCase>& info) { return info.param.name; });
