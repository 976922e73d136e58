// What one call of the module's IAudioProcessor::process does on the audio thread, block kind by
// block kind: the adapter's own work around the processor's processBlock, which on its own neither
// allocates, nor locks, nor waits (see RealtimeSafetyTest). Measured, the adapter (JUCE's VST3
// client):
//  - never waits;
//  - allocates nothing on JUCE 8 (8.0.6). JUCE 7 (7.0.5) allocates once for every block that
//    reaches the audio path, empty blocks included: it copies the input bus's channel mapping, a
//    std::vector, by value while it sets up the input channels
//    (ClientBufferMapperData::setUpInputChannels in juce_VST3Common.h); a parameter flush without
//    audio allocates nothing there either;
//  - locks the processor's callback lock around every such block, uncontended unless the message
//    thread holds it (nothing in this product takes it there);
//  - for every parameter change that alters a value, locks the parameter's and the processor's
//    listener lists (setValueNotifyingHost): two more per changed parameter.
// The bounds below are exactly that, so that a change in what the adapter does shows here: what
// every JUCE must do (no waits, those locks at most), and no allocation but JUCE 7's one copy.

#include "HostScenario.h"
#include "host/Vst3Host.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace reliability;
using namespace reliability::vst3;

namespace
{
enum class BlockKind
{
    audio,            // 256 samples, no changes
    audioInPlace,     // the same, processed in place
    parameterChanges, // 256 samples, every pedal parameter changed at every offset
    unchangedValues,  // 256 samples, every pedal parameter "changed" to the value it has
    bypassed,         // 256 samples with the host's bypass on
    emptyBlock,       // buses but no samples
    flush,            // no buses, no samples, parameter changes only
};

struct KindCase
{
    BlockKind kind;
    const char* name;
    std::size_t juce7AllocationsPerCall, maxLocksPerCall;
};

void PrintTo (const KindCase& c, std::ostream* os) { *os << c.name; }

constexpr std::size_t pedalParameters = 8;

const KindCase kinds[] = {
    { BlockKind::audio, "audio", 1, 1 },
    { BlockKind::audioInPlace, "audio_in_place", 1, 1 },
    { BlockKind::parameterChanges, "parameter_changes", 1, 1 + 2 * pedalParameters },
    { BlockKind::unchangedValues, "unchanged_values", 1, 1 },
    { BlockKind::bypassed, "bypassed", 1, 1 },
    { BlockKind::emptyBlock, "empty_block", 1, 1 },
    { BlockKind::flush, "flush", 0, 2 * pedalParameters },
};

const char* const pedalParameterIds[] = { "steps", "rate", "depth", "pattern", "mix", "mode", "active", "sync" };

class AdapterProcessCall : public testing::TestWithParam<KindCase>
{
protected:
    void SetUp() override { ASSERT_TRUE (productModule().isLoaded()) << productModule().getError(); }
};
} // namespace

TEST_P (AdapterProcessCall, NeverWaitsAndAllocatesAndLocksOnlyWhatTheAdapterDoes)
{
    const auto& kind = GetParam();
    constexpr int blockSize = 256;
    constexpr int calls = 64;

    PluginInstance plugin;
    ASSERT_TRUE (plugin.isComplete());
    ASSERT_EQ (plugin.setup (48000.0, blockSize), kResultOk);
    ASSERT_EQ (plugin.setActive (true), kResultOk);
    plugin.setProcessing (true);

    ParameterChanges changes (8, blockSize), bypassOn (1, 1);
    bypassOn.addPoint (bypassParameterId, 0, 1.0);
    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
    Dice dice (61);

    // The values the pedal parameters have now, for the "unchanged" kind.
    std::vector<double> current;
    for (const auto* id : pedalParameterIds)
        current.push_back (plugin.getController().getParamNormalized (parameterIdFor (id)));

    if (kind.kind == BlockKind::bypassed)
        plugin.process (input, output, blockSize, &bypassOn);

    RealtimeTotals totals;
    for (int call = 0; call < calls; ++call)
    {
        changes.clear();
        if (kind.kind == BlockKind::parameterChanges || kind.kind == BlockKind::flush)
            for (const auto* id : pedalParameterIds)
                for (int offset = 0; offset < blockSize; ++offset)
                    // The last point alternates, so every call changes every value; the footswitch
                    // stays on.
                    changes.addPoint (parameterIdFor (id), offset,
                                      std::string (id) == "active" ? (call % 2 == 0 ? 1.0 : 0.999) : (offset + 1 == blockSize ? (call % 2 == 0 ? 0.25 : 0.75) : dice.unit()));

        if (kind.kind == BlockKind::unchangedValues)
            for (size_t i = 0; i < pedalParameters; ++i)
                changes.addPoint (parameterIdFor (pedalParameterIds[i]), 0, current[i]);

        fillNoise (input, 2, blockSize, dice);
        const auto numSamples = kind.kind == BlockKind::emptyBlock ? 0 : blockSize;
        tresult result = kResultFalse;

        if (kind.kind == BlockKind::flush)
        {
            Vst::ProcessData data {};
            data.inputParameterChanges = &changes;
            const RealtimeProbe probe;
            result = plugin.getProcessor().process (data);
            totals.add (probe.counted());
        }
        else
        {
            auto& destination = kind.kind == BlockKind::audioInPlace ? input : output;
            const RealtimeProbe probe;
            result = plugin.process (input, destination, numSamples, &changes);
            totals.add (probe.counted());
        }

        ASSERT_EQ (result, kResultTrue);
    }

    std::printf ("[ adapter  ] %-18s per process call: %.2f allocations, %.2f locks, %.2f waits\n", kind.name,
                 static_cast<double> (totals.allocations) / calls, static_cast<double> (totals.locks) / calls,
                 static_cast<double> (totals.waits) / calls);
    RecordProperty ("locks_per_call", std::to_string (static_cast<double> (totals.locks) / calls));

    const std::size_t allocationsPerCall = JUCE_MAJOR_VERSION >= 8 ? 0 : kind.juce7AllocationsPerCall;
    EXPECT_EQ (totals.allocations, allocationsPerCall * calls);
    EXPECT_EQ (totals.waits, 0u);
    EXPECT_LE (totals.locks, kind.maxLocksPerCall * calls);

    plugin.setProcessing (false);
    plugin.setActive (false);
}

INSTANTIATE_TEST_SUITE_P (Vst3RealtimeSafety, AdapterProcessCall, testing::ValuesIn (kinds),
                          [] (const auto& info) { return std::string (info.param.name); });
