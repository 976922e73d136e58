// Projects saved by earlier versions keep loading: the processor blocks in tests/data/saved-states/
// (see support/SavedStateFixtures.h for what they are and how to add a version's).

#include "framework/processor/PedalPluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "support/SavedStateFixtures.h"

#include <gtest/gtest.h>

namespace
{
// Creates the product through JUCE's plugin entry point, with its real descriptor. Ownership
// passes from the base-class pointer to the returned one through release().
std::unique_ptr<PedalPluginProcessor> freshProduct()
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    return std::unique_ptr<PedalPluginProcessor> (dynamic_cast<PedalPluginProcessor*> (plugin.release()));
}

// Writes one processor block per setting, for the last entry of versions() only; the blocks of
// older versions stay as they were saved.
void writeNewestVersion()
{
    for (const auto& setting : savedStates::settings())
    {
        auto processor = freshProduct();
        const auto values = setting.values.byIndex();

        for (int i = 0; i < numTessaryParameters; ++i)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[i]);
            // The setting holds plain values, while setValueNotifyingHost expects 0 to 1. A steps
            // choice of 4 out of 0..4 is therefore sent as 1.0.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[static_cast<size_t> (i)]));
        }

        const auto target = savedStates::file (savedStates::versions().back(), setting, "processor");
        target.getParentDirectory().createDirectory();
        const auto block = saveState (*processor);
        // A failed ASSERT leaves only this function, not the test that called it, which is why the
        // caller asks HasFailure() before it reports the blocks as written.
        ASSERT_TRUE (target.replaceWithData (block.getData(), block.getSize()));
    }
}
} // namespace

TEST (SavedStates, EveryKeptProcessorBlockLoadsWithAllItsValues)
{
    // A writing run ends as skipped, so it cannot be mistaken for a passed comparison.
    if (savedStates::writeRequested())
    {
        writeNewestVersion();
        if (! HasFailure())
            GTEST_SKIP() << "wrote the processor blocks of " << savedStates::newestFolder().getFullPathName()
                         << ": not a comparison (FERROLUME_WRITE_SAVED_STATES is set)";
        return;
    }

    savedStates::forEachKept ("processor", [] (bool isNewest, const savedStates::Setting& setting, const juce::MemoryBlock& saved) {
        // A new processor for each block, so no value can be left over from the setting before.
        auto processor = freshProduct();
        processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

        const auto expected = setting.values.byIndex();
        for (const auto& entry : tessaryParameterTable)
            EXPECT_EQ (processor->getValueTreeState().getRawParameterValue (entry.id)->load(),
                       expected[static_cast<size_t> (indexOf (entry.parameter))])
                << entry.id;

        // For the newest version, what today's version writes for the same values is the very
        // same bytes.
        if (isNewest)
            EXPECT_EQ (saveState (*processor), saved);
    });
}
