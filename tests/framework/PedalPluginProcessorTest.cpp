/*
 * Runs a pedal processor built from a seven-parameter test descriptor and checks what a host sees
 * of it: layouts, identity, parameter hand-over, footswitch, surplus channels and latency. The DSP
 * made by the descriptor notes its calls in a shared DSPRecord, so a test processes a block and
 * then reads counts and last values from that record. Tests that process audio call prepareToPlay
 * first: the fixture does so in SetUp, the others after any change of descriptor or layout.
 */
#include "framework/processor/PedalPluginProcessor.h"
#include "support/AudioComparison.h"
#include "support/ProcessorHelpers.h"
#include "support/TestDescriptors.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

namespace
{
// The value depends on both channel and position, so a shifted sample or a swapped channel shows
// in a comparison. Channel 1 starts at -0.3, and its sample 10 is 0.01 - 0.3 = -0.29.
juce::AudioBuffer<float> rampBuffer (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.001f * static_cast<float> (i) - 0.3f * static_cast<float> (c));
    return buffer;
}

// Adds one bus per set, in the order given. An empty list means no bus at all, which is not the
// same as one bus holding the disabled set; the layout cases propose both.
juce::AudioProcessor::BusesLayout layout (std::vector<Set> inputs, std::vector<Set> outputs)
{
    juce::AudioProcessor::BusesLayout l;
    for (auto& s : inputs)
        l.inputBuses.add (s);
    for (auto& s : outputs)
        l.outputBuses.add (s);
    return l;
}

struct ProcessorFixture : testing::Test
{
    // Declared before the processor because members are initialised in declaration order and the
    // descriptor is built from this pointer.
    std::shared_ptr<DSPRecord> record = std::make_shared<DSPRecord>();
    PedalPluginProcessor processor { makeSevenParameterDescriptor (record) };
    juce::MidiBuffer midi;

    // GoogleTest builds a new fixture for each test, so every test starts with its own record and
    // a processor already prepared.
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }
};
} // namespace

TEST (PedalPluginProcessorLayout, AcceptsOnlyMatchingMonoOrStereo)
{
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout proposal;
        bool stereoOnly;
        bool accepted;
    };
    const Case cases[] = {
        { "mono/mono", layout ({ Set::mono() }, { Set::mono() }), false, true },
        { "stereo/stereo", layout ({ Set::stereo() }, { Set::stereo() }), false, true },
        { "mono/stereo", layout ({ Set::mono() }, { Set::stereo() }), false, false },
        { "stereo/mono", layout ({ Set::stereo() }, { Set::mono() }), false, false },
        { "no input bus", layout ({}, { Set::stereo() }), false, false },
        { "disabled buses", layout ({ Set::disabled() }, { Set::disabled() }), false, false },
        { "LCR", layout ({ Set::createLCR() }, { Set::createLCR() }), false, false },
        { "quad", layout ({ Set::quadraphonic() }, { Set::quadraphonic() }), false, false },
        { "5.1", layout ({ Set::create5point1() }, { Set::create5point1() }), false, false },
        { "stereo-only stereo", layout ({ Set::stereo() }, { Set::stereo() }), true, true },
        { "stereo-only mono", layout ({ Set::mono() }, { Set::mono() }), true, false },
    };

    for (const auto& c : cases)
    {
        // A new descriptor and processor for each case, since stereoOnly has to be set before the
        // processor is constructed from the descriptor.
        auto d = makeSevenParameterDescriptor();
        d.stereoOnly = c.stereoOnly;
        PedalPluginProcessor p (d);
        // This only asks about the proposal and does not apply it, so all cases are judged against
        // the default stereo buses.
        EXPECT_EQ (p.checkBusesLayoutSupported (c.proposal), c.accepted) << c.what;
    }
}

TEST (PedalPluginProcessorLayout, DefaultsToNamedStereoBusesAndRefusesMixedLayouts)
{
    PedalPluginProcessor p (makeSevenParameterDescriptor());
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);

    // A refused request must leave the current layout in place, which the unchanged input count of
    // 2 confirms. The mono request after it shows that the refusal does not block later changes.
    EXPECT_FALSE (p.setBusesLayout (layout ({ Set::mono() }, { Set::stereo() })));
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_TRUE (p.setBusesLayout (layout ({ Set::mono() }, { Set::mono() })));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
}

TEST (PedalPluginProcessorIdentity, ReportsTheDescriptorAndOneNamelessProgram)
{
    PedalPluginProcessor p (makeSevenParameterDescriptor());
    EXPECT_EQ (p.getName(), "Test Pedal");
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // Renaming is ignored: the single program keeps its empty name.
    p.changeProgramName (0, "renamed");
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    // The footswitch parameter is handled inside processBlock and is not offered to the host as
    // its bypass parameter.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
}

TEST (PedalPluginProcessorIdentity, DescriptorWithoutFactoryCreatesNoInstance)
{
    auto d = makeSevenParameterDescriptor();
    // The factory is a std::function, and calling an empty one throws std::bad_function_call. The
    // exception has to come out of the constructor, so a processor without a DSP cannot exist.
    d.createDSP = nullptr;
    EXPECT_THROW (PedalPluginProcessor p (d), std::bad_function_call);
}

TEST_F (ProcessorFixture, PassesEveryRawValueByIndexBeforeEachBlock)
{
    setRaw (processor, "rate", 0.125f);
    setRaw (processor, "mode", 2.0f);

    auto buffer = rampBuffer (2, 64);
    processor.processBlock (buffer, midi);
    processor.processBlock (buffer, midi);

    EXPECT_EQ (record->processCalls, 2);
    // Seven parameters times two blocks. Nothing changes between the blocks, so the count also
    // shows that values are passed again even when they are the same.
    EXPECT_EQ (record->setParameterCalls, 14);
    // Listed by parameter index. Mode arrives as its raw choice 2.0 and not scaled to 0..1; apart
    // from mode and rate these are the defaults.
    const std::vector<float> expected { 2.0f, 0.125f, 0.5f, 0.5f, 0.5f, 2.0f, 1.0f };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ (record->lastValues[i], expected[i]) << "index " << i;
}

TEST_F (ProcessorFixture, FootSwitchCountsAsOnFromExactlyHalf)
{
    struct Case
    {
        float raw;
        bool on;
    };
    // std::nextafter gives the largest float below 0.5, so the pair around it pins the comparison
    // to "at least 0.5" with no gap.
    const Case cases[] = { { 1.0f, true }, { 0.5f, true }, { std::nextafter (0.5f, 0.0f), false }, { 0.0f, false } };

    for (const auto& c : cases)
    {
        // Write the raw value directly: the on/off parameter itself only ever holds 0 or 1.
        processor.getValueTreeState().getRawParameterValue ("active")->store (c.raw);
        // The record keeps counting across the cases, so each one looks at the difference.
        const auto before = record->processCalls;
        auto buffer = rampBuffer (2, 32);
        processor.processBlock (buffer, midi);
        EXPECT_EQ (record->processCalls - before, c.on ? 1 : 0) << "raw " << c.raw;
    }
}

TEST_F (ProcessorFixture, WhileOffTheDSPIsUntouchedAndTheAudioBitIdentical)
{
    setRaw (processor, "active", 0.0f);
    const auto callsBefore = record->setParameterCalls;

    auto buffer = rampBuffer (2, 512);
    // Copying an AudioBuffer copies its samples, so the original stays unchanged while the
    // processor works in place on the buffer.
    const auto original = buffer;
    processor.processBlock (buffer, midi);

    EXPECT_TRUE (bitIdentical (buffer, original));
    EXPECT_EQ (record->processCalls, 0);
    EXPECT_EQ (record->setParameterCalls, callsBefore);

    setRaw (processor, "active", 1.0f);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (record->processCalls, 1);
    // The buffer still equals the original after the bypassed block, so one pass of the recording
    // DSP adds its 0.25 just once: sample 10 goes from 0.01 to 0.26.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), original.getSample (0, 10) + 0.25f);
}

TEST_F (ProcessorFixture, ZeroSampleBlockIsStillHandedToTheDSP)
{
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (record->processCalls, 1);
    // The recorded length shows that the empty block itself arrived, and not a substitute of
    // another size.
    EXPECT_EQ (record->lastNumSamples, 0);
}

TEST (PedalPluginProcessorBypass, EmptyBypassIdRunsTheDSPInEveryBlock)
{
    auto record = std::make_shared<DSPRecord>();
    auto d = makeSevenParameterDescriptor (record);
    // With no bypass id, no parameter acts as the footswitch. Setting "active" to 0 is then an
    // ordinary value change and the DSP still runs.
    d.bypassParamId = {};
    PedalPluginProcessor p (d);
    p.prepareToPlay (44100.0, 256);
    p.getValueTreeState().getParameter ("active")->setValueNotifyingHost (0.0f);

    juce::MidiBuffer midi;
    auto buffer = rampBuffer (2, 16);
    p.processBlock (buffer, midi);
    EXPECT_EQ (record->processCalls, 1);
}

namespace
{
// Accepts mono in with stereo out, which the pedal rules never do, to reach the surplus channel.
struct MonoToStereoProcessor : PedalPluginProcessor
{
    using PedalPluginProcessor::PedalPluginProcessor;
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }
};
} // namespace

TEST (PedalPluginProcessorBypass, SurplusOutputChannelsAreClearedWhetherOnOrOff)
{
    auto record = std::make_shared<DSPRecord>();
    MonoToStereoProcessor p (makeSevenParameterDescriptor (record));
    // The rest of the test needs one input and two outputs, hence the assertion. The layout is set
    // before prepareToPlay so that the processor is prepared for it.
    ASSERT_TRUE (p.setBusesLayout (layout ({ Set::mono() }, { Set::stereo() })));
    p.prepareToPlay (44100.0, 64);
    juce::MidiBuffer midi;

    for (float active : { 1.0f, 0.0f })
    {
        p.getValueTreeState().getParameter ("active")->setValueNotifyingHost (active);
        auto buffer = rampBuffer (2, 64); // the surplus channel starts with stale samples
        p.processBlock (buffer, midi);
        // The recording DSP adds its offset to every channel it receives, so a cleared surplus
        // channel reads exactly the offset while on and exactly zero while off.
        const float expected = active > 0.5f ? 0.25f : 0.0f;
        // Stale samples would not pass: at sample 0 the channel holds -0.3 and would read about
        // -0.05 while on. ASSERT stops at the first wrong sample.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (1, i), expected) << "active " << active << " sample " << i;
    }
}

namespace
{
struct LatencyListener : juce::AudioProcessorListener
{
    int latencyChanges = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Hosts are told of other kinds of change through the same callback, so only those flagged
        // as latency are counted.
        if (details.latencyChanged)
            ++latencyChanges;
    }
};
} // namespace

TEST (PedalPluginProcessorLatency, ReportedOnceAndNotRenotifiedWhenUnchanged)
{
    auto record = std::make_shared<DSPRecord>();
    PedalPluginProcessor p (makeSevenParameterDescriptor (record, 37));
    LatencyListener listener;
    // Added before the first prepareToPlay, otherwise the change from 0 to 37 samples would go
    // uncounted.
    p.addListener (&listener);

    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getLatencySamples(), 37);
    EXPECT_EQ (listener.latencyChanges, 1);

    // Another rate and block size with the same latency of 37: the DSP is prepared again, as
    // prepareCalls shows, but the host hears nothing new.
    p.prepareToPlay (96000.0, 128);
    EXPECT_EQ (listener.latencyChanges, 1);
    EXPECT_EQ (record->prepareCalls, 2);
    EXPECT_DOUBLE_EQ (record->lastSampleRate, 96000.0);

    // The listener is declared after the processor and so is destroyed first; removing it keeps
    // the processor from holding a dangling pointer.
    p.removeListener (&listener);
}

TEST (PedalPluginProcessorLatency, ZeroLatencyIsNeverNotified)
{
    PedalPluginProcessor p (makeSevenParameterDescriptor());
    LatencyListener listener;
    p.addListener (&listener);
    // A processor starts with a latency of 0, so reporting 0 is no change.
    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (listener.latencyChanges, 0);
    p.removeListener (&listener);
}
