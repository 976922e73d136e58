// A second, independent host view of the built Ferrolume.vst3: JUCE's own VST3 hosting.

#include "framework/processor/PedalPluginProcessor.h"
#include "host/ProductBundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// Loads the built bundle through JUCE's hosting and checks it from the host's side: the scanned
// description and live instance must report the expected identity, channels and parameters, hosted
// audio must equal that of a processor made directly by createPluginFilter, and saved state must
// restore into another instance. The tests get their instances from loadBundle, which asks for
// 44100 Hz and 512 samples, fills the caller's description and records a load error without ending
// the test, so each caller still has to assert that the pointer is not null.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (juce::PluginDescription& description)
{
    juce::String error;
    auto instance = loadProductBundle (44100.0, 512, description, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
} // namespace

TEST (JuceHostView, ScanAndInstanceMatchTheProduct)
{
    juce::PluginDescription description;
    auto plugin = loadBundle (description);
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (description.name, "Ferrolume");
    EXPECT_EQ (description.manufacturerName, "Quorvane");
    EXPECT_EQ (description.version, "0.3.0");
    EXPECT_EQ (description.category, "Fx|Modulation");
    EXPECT_FALSE (description.isInstrument);
    // The scan gives the channel counts where it loads the module (JUCE 7); JUCE 8 reads the
    // bundle's moduleinfo.json instead, which names no channels, and leaves them unknown (0).
    for (const auto channels : { description.numInputChannels, description.numOutputChannels })
        EXPECT_TRUE (channels == 2 || (JUCE_MAJOR_VERSION >= 8 && channels == 0)) << channels;

    EXPECT_EQ (plugin->getName(), "Ferrolume");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->hasEditor());

    const auto& parameters = plugin->getParameters();
    // Fatal, because the checks below index the list up to 8 and dereference what they find.
    ASSERT_EQ (parameters.size(), 9);
    const char* names[] = { "Steps", "Rate", "Depth", "Pattern", "Mix", "Mode", "Active", "Sync", "Bypass" };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (parameters[i]->getName (64), names[i]);
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "4");
    EXPECT_EQ (parameters[5]->getCurrentValueAsText(), "Analytical");
    // Compares pointers: the host has to recognise this very parameter object as the bypass, not
    // just one with that name.
    EXPECT_EQ (plugin->getBypassParameter(), parameters[8]);
}

TEST (JuceHostView, ProcessesLikeTheProcessorItselfAndRestoresState)
{
    juce::PluginDescription description;
    auto plugin = loadBundle (description);
    ASSERT_NE (plugin, nullptr);

    // Replaces the rate and block size given at load; the comparison below needs both processors
    // prepared alike.
    plugin->setPlayConfigDetails (2, 2, 48000.0, 256);
    plugin->prepareToPlay (48000.0, 256);
    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    reference->prepareToPlay (48000.0, 256);

    juce::Random random (11);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> hosted (2, 256);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                hosted.setSample (c, i, random.nextFloat() - 0.5f);
        // Copied before processing, which overwrites its buffer in place, so both sides start from
        // identical noise.
        auto expected = hosted;

        plugin->processBlock (hosted, midi);
        reference->processBlock (expected, midi);
        // Compares bits, so a difference in the last digit of one sample already fails.
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (hosted.getReadPointer (c), expected.getReadPointer (c), 256 * sizeof (float)), 0)
                << "block " << block;
    }

    // Settings made through the host survive a save and restore into a second instance.
    plugin->getParameters()[1]->setValueNotifyingHost (0.125f);
    plugin->getParameters()[5]->setValueNotifyingHost (0.0f);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    auto second = loadBundle (description);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (second->getParameters()[i]->getValue(), plugin->getParameters()[i]->getValue()) << i;
    // The loop would also pass if both instances held the same wrong value; this ties the result
    // to the value set above.
    EXPECT_FLOAT_EQ (second->getParameters()[1]->getValue(), 0.125f);

    plugin->releaseResources();
}
