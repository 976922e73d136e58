// The factory preset files the build writes, opened as a host opens them: through JUCE's VST3
// hosting, into the built bundle.

#include "FactoryPresetFiles.h"
#include "Vst3PresetLoading.h"
#include "VstPresetFile.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "host/ProductBundle.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

juce::File presetFile (const TessaryPreset& preset)
{
    return juce::File (FERROLUME_VST3_PRESETS_DIR).getChildFile (factoryPresetFiles::vst3FileNameFor (preset));
}

/** The normalised value a host holds for each parameter when the plug-in has these raw values. */
std::vector<float> normalisedValues (const TessarySettings& settings)
{
    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    const auto raw = settings.byIndex();
    std::vector<float> values;
    for (int i = 0; i < numTessaryParameters; ++i)
        values.push_back (dynamic_cast<juce::RangedAudioParameter*> (reference->getParameters()[i])->convertTo0to1 (raw[static_cast<size_t> (i)]));
    return values;
}

} // namespace

TEST (FactoryPresetsInVst3Host, TheFolderHoldsOneFilePerPresetAndNothingElse)
{
    std::set<juce::String> expected, found;
    for (const auto& preset : tessaryFactoryPresets())
        expected.insert (factoryPresetFiles::vst3FileNameFor (preset));
    for (const auto& file : juce::File (FERROLUME_VST3_PRESETS_DIR).findChildFiles (juce::File::findFiles, false))
        found.insert (file.getFileName());
    EXPECT_EQ (found, expected);
}

TEST (FactoryPresetsInVst3Host, EveryPresetLoadsIntoTheBundleWithTheTablesValues)
{
    for (const auto& preset : tessaryFactoryPresets())
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (presetFile (preset).loadFileAsData (bytes)) << preset.name;

        auto plugin = loadProductBundle();
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (loadVst3Preset (*plugin, bytes)) << preset.name;

        // The plug-in tells the host of the new values once the load has returned, on the message
        // thread: the host's copy of them follows then.
        const auto expected = normalisedValues (*preset.settings());
        const auto hostHasThem = [&] {
            for (int i = 0; i < numTessaryParameters; ++i)
                if (std::abs (plugin->getParameters()[i]->getValue() - expected[static_cast<size_t> (i)]) > 1.0e-6f)
                    return false;
            return true;
        };
        runMessageLoopUntil (hostHasThem, 5000);
        for (const auto& entry : tessaryParameterTable)
        {
            const auto i = indexOf (entry.parameter);
            EXPECT_NEAR (plugin->getParameters()[i]->getValue(), expected[static_cast<size_t> (i)], 1.0e-6) << preset.name << ": " << entry.id;
        }
    }
}

TEST (FactoryPresetsInVst3Host, TheComponentChunkIsWhatThePlugInSavesForThoseValues)
{
    for (const auto& preset : tessaryFactoryPresets())
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (presetFile (preset).loadFileAsData (bytes)) << preset.name;
        juce::String problem;
        const auto contents = vstPresetFile::read (bytes, {}, problem);
        ASSERT_TRUE (contents.has_value()) << preset.name << ": " << problem;

        // The values as a host sets them, one parameter at a time, then the state it saves.
        auto plugin = loadProductBundle();
        ASSERT_NE (plugin, nullptr);
        const auto values = normalisedValues (*preset.settings());
        for (int i = 0; i < numTessaryParameters; ++i)
            plugin->getParameters()[i]->setValueNotifyingHost (values[static_cast<size_t> (i)]);

        EXPECT_EQ (componentStateOf (*plugin), contents->componentState) << preset.name;
    }
}
