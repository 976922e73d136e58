// Projects saved by earlier versions keep loading through a VST3 host: the component states in
// tests/data/saved-states/ (see support/SavedStateFixtures.h for what they are and how to add a
// version's), handed to the built bundle the way JUCE's VST3 hosting restores a project.

#include "framework/processor/PedalPluginProcessor.h"
#include "host/ProductBundle.h"
#include "support/SavedStateFixtures.h"

#include <gtest/gtest.h>

namespace
{

/** JUCE's hosting keeps a VST3 plug-in's state as XML holding the component's state in base64. */
juce::MemoryBlock hostStateFor (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (state, block);
    return block;
}

void writeNewestVersion()
{
    for (const auto& setting : savedStates::settings())
    {
        auto plugin = loadProductBundle();
        ASSERT_NE (plugin, nullptr);

        // The product's own processor gives each raw value its normalised form.
        std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
        const auto values = setting.values.byIndex();

        for (int i = 0; i < numTessaryParameters; ++i)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (reference->getParameters()[i]);
            plugin->getParameters()[i]->setValueNotifyingHost (parameter->convertTo0to1 (values[static_cast<size_t> (i)]));
        }

        const auto state = componentStateOf (*plugin);
        const auto target = savedStates::file (savedStates::versions().back(), setting, "vst3");
        target.getParentDirectory().createDirectory();
        ASSERT_TRUE (target.replaceWithData (state.getData(), state.getSize()));
    }
}
} // namespace

TEST (SavedVst3States, EveryKeptComponentStateLoadsWithAllItsValues)
{
    if (savedStates::writeRequested())
    {
        writeNewestVersion();
        if (! HasFailure())
            GTEST_SKIP() << "wrote the component states of " << savedStates::newestFolder().getFullPathName()
                         << ": not a comparison (FERROLUME_WRITE_SAVED_STATES is set)";
        return;
    }

    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());

    savedStates::forEachKept ("vst3", [&reference] (bool isNewest, const savedStates::Setting& setting, const juce::MemoryBlock& saved) {
        auto plugin = loadProductBundle();
        ASSERT_NE (plugin, nullptr);
        const auto hostState = hostStateFor (saved);
        plugin->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));

        const auto expected = setting.values.byIndex();
        for (const auto& entry : tessaryParameterTable)
        {
            const auto i = indexOf (entry.parameter);
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (reference->getParameters()[i]);
            EXPECT_NEAR (plugin->getParameters()[i]->getValue(),
                         parameter->convertTo0to1 (expected[static_cast<size_t> (i)]), 1.0e-6)
                << entry.id;
        }

        if (isNewest)
            EXPECT_EQ (componentStateOf (*plugin), saved);
    });
}
