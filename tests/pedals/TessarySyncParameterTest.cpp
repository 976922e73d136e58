// The Sync parameter seen from the host: Rate's value texts in both clocks, projects saved before
// Sync existed, and the play head reaching the engine through the processor.

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryNoteValues.h"
#include "support/EngineHarness.h"
#include "support/ProcessorHelpers.h"
#include "support/SavedStateFixtures.h"

#include <gtest/gtest.h>

namespace
{
std::unique_ptr<PedalPluginProcessor> freshProduct()
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    return std::unique_ptr<PedalPluginProcessor> (dynamic_cast<PedalPluginProcessor*> (plugin.release()));
}

/** A play head that a test moves by hand. */
struct ScriptedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};

        PositionInfo info;
        info.setBpm (tempo);
        info.setPpqPosition (quarters);
        info.setIsPlaying (playing);
        return info;
    }

    bool present = true;
    double tempo = 120.0, quarters = 0.0;
    bool playing = true;
};
} // namespace

TEST (SyncParameter, RateShowsTheNoteValueWhileSyncedAndItsNumberOtherwise)
{
    auto processor = freshProduct();
    auto* rate = processor->getValueTreeState().getParameter ("rate");

    struct Case
    {
        float raw;
        const char* free;
        const char* synced;
    };
    const Case cases[] = {
        { 0.0f, "0.000", "2 bars" },
        { 0.062f, "0.062", "2 bars" },
        { 0.063f, "0.063", "1 bar" },
        { 0.5f, "0.500", "1/8D" },
        { 0.6f, "0.600", "1/8" },
        { 0.77f, "0.770", "1/16" },
        { 0.66f, "0.660", "1/8T" },
        { 0.999f, "0.999", "1/32T" },
        { 1.0f, "1.000", "1/32T" },
    };

    // A host's automation may leave Sync at exactly half-way, where the engine runs synced: the
    // texts follow the engine.
    for (const auto sync : { 0.0f, 0.5f, 1.0f })
    {
        const auto synced = sync >= 0.5f;
        setRaw (*processor, "sync", sync);
        for (const auto& c : cases)
            EXPECT_EQ (rate->getText (rate->convertTo0to1 (c.raw), 0), synced ? c.synced : c.free) << c.raw << " with Sync at " << sync;
    }

    // Every label of the table, in order, over 16 equal stretches; typing one picks its stretch.
    for (int i = 0; i < static_cast<int> (tessaryNoteValues.size()); ++i)
    {
        const auto middle = (static_cast<float> (i) + 0.5f) / 16.0f;
        EXPECT_EQ (rate->getText (middle, 0), tessaryNoteValues[static_cast<size_t> (i)].label);
        EXPECT_EQ (tessaryNoteValueIndexFor (rate->convertFrom0to1 (rate->getValueForText (tessaryNoteValues[static_cast<size_t> (i)].label))), i);
    }

    // While synced a typed number still sets the knob.
    EXPECT_FLOAT_EQ (rate->convertFrom0to1 (rate->getValueForText ("0.25")), 0.25f);
}

TEST (SyncParameter, AStateSavedBeforeSyncExistedTurnsSyncOffAndKeepsItsValues)
{
    // A project of today's released version, loaded into an instance that is synced.
    juce::MemoryBlock saved;
    const auto settings = savedStates::settings();
    const savedStates::Setting* allChanged = nullptr;
    for (const auto& setting : settings)
        if (juce::String (setting.name) == "all-changed")
            allChanged = &setting;
    ASSERT_NE (allChanged, nullptr);
    ASSERT_TRUE (savedStates::file ("0.3.0", *allChanged, "processor").loadFileAsData (saved));

    auto processor = freshProduct();
    setRaw (*processor, "sync", 1.0f);
    setRaw (*processor, "rate", 0.9f);
    processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_EQ (getRaw (*processor, "sync"), 0.0f);
    EXPECT_EQ (getRaw (*processor, "rate"), allChanged->values.rate);
    EXPECT_EQ (getRaw (*processor, "mode"), allChanged->values.mode);
}

TEST (SyncParameter, TheProcessorHandsThePlayHeadToTheEngine)
{
    // The processor with a play head against the engine told the same by hand.
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 400;
    const auto input = noiseBuffer (2, 44100, 0.5f, 3);

    auto processor = freshProduct();
    ScriptedPlayHead playHead;
    processor->setPlayHead (&playHead);
    processor->prepareToPlay (sampleRate, blockSize);
    setRaw (*processor, "sync", 1.0f);
    setRaw (*processor, "steps", 3.0f);
    setRaw (*processor, "mode", 0.0f);

    TessaryDSP engine;
    engine.prepare (sampleRate);
    TessarySettings().with ({ { P::sync, 1.0f }, { P::steps, 3.0f }, { P::mode, 0.0f } }).applyTo (engine);

    auto viaProcessor = input;
    juce::MidiBuffer midi;
    const auto direct = render (engine, input, blockSize, [&] (int start) {
        // A locate half-way, a block without a play head, and a stopped transport.
        playHead.quarters = start < 20000 ? 2.0 + start * 126.0 / (60.0 * sampleRate) : 50.0 + start * 126.0 / (60.0 * sampleRate);
        playHead.tempo = 126.0;
        playHead.present = start != 24000;
        playHead.playing = start < 30000;

        const auto position = playHead.getPosition();
        PedalTransport transport;
        if (position.hasValue())
            transport = { true, *position->getBpm(), true, *position->getPpqPosition(), position->getIsPlaying() };
        engine.setTransport (transport);

        juce::AudioBuffer<float> view (viaProcessor.getArrayOfWritePointers(), 2, start, std::min (blockSize, input.getNumSamples() - start));
        processor->processBlock (view, midi);
    });

    EXPECT_TRUE (bitIdentical (viaProcessor, direct));
}
