// The built LV2 bundle through JUCE's LV2 hosting, as a Linux host opens it: the values its
// description offers for the choices select the choices they name, and its presets set the sound.

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryPresets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace
{
/** JUCE's LV2 hosting, seeing the built bundle and the LV2 specifications only: a copy installed
    in the user's folder must not stand in for the one under test. The hosting reads the user's
    folder once, when it is made (reading more folders later leaks inside its lilv), so the user's
    folder here is a new one holding only a link to the built bundle. */
class Lv2Hosting : public testing::Test
{
protected:
    juce::TemporaryFile home;
    std::unique_ptr<juce::LV2PluginFormat> format;

    void SetUp() override
    {
        const auto userFolder = home.getFile().getChildFile (".lv2");
        ASSERT_TRUE (userFolder.createDirectory());
        const auto bundle = juce::File (FERROLUME_LV2_BUNDLE_PARENT).getChildFile ("Ferrolume.lv2");
        ASSERT_TRUE (bundle.createSymbolicLink (userFolder.getChildFile ("Ferrolume.lv2"), true));
        setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        format = std::make_unique<juce::LV2PluginFormat>();
    }

    void TearDown() override
    {
        format.reset();
        home.getFile().deleteRecursively();
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, FERROLUME_LV2_URI);
        if (found.size() != 1)
            return nullptr;

        juce::String error;
        auto instance = format->createInstanceFromDescription (*found[0], 44100.0, 256, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        if (instance != nullptr)
            instance->prepareToPlay (44100.0, 256);
        return instance;
    }

    /** One block, which hands queued parameter changes to the plug-in. */
    static void runBlock (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    /** The raw values the plug-in itself holds, from the state it saves through LV2. */
    static std::map<juce::String, float> heldValues (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        const auto text = saved.toString();
        const auto afterKey = text.fromFirstOccurrenceOf (":StateString>", false, false);
        const auto encoded = afterKey.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);

        juce::MemoryBlock state;
        state.fromBase64Encoding (encoded);
        std::map<juce::String, float> values;
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize())))
            for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
                values[parameter->getStringAttribute ("id")] = static_cast<float> (parameter->getDoubleAttribute ("value"));
        return values;
    }

    static juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }
};

/** The label the product gives a raw value of a parameter. */
juce::String labelOf (const TessaryParameterEntry& entry, float raw)
{
    if (entry.isBool)
        return raw > 0.5f ? "On" : "Off";
    return juce::StringArray::fromTokens (entry.choices, ",", {})[juce::roundToInt (raw)];
}
} // namespace

TEST_F (Lv2Hosting, EveryOfferedChoiceValueSelectsTheChoiceItsLabelNames)
{
    for (const auto& entry : tessaryParameterTable)
    {
        if (entry.choices == nullptr && ! entry.isBool)
            continue;

        const auto numChoices = entry.isBool ? 2 : juce::StringArray::fromTokens (entry.choices, ",", {}).size();
        for (int k = 0; k < numChoices; ++k)
        {
            auto plugin = load();
            ASSERT_NE (plugin, nullptr);
            auto* parameter = parameterNamed (*plugin, entry.name);
            ASSERT_NE (parameter, nullptr) << entry.name;

            // The host offers the label at each of the description's whole values; choosing it
            // must give the plug-in that very choice.
            const auto normalised = static_cast<float> (k) / static_cast<float> (numChoices - 1);
            const auto offered = parameter->getText (normalised, 100);
            parameter->setValueNotifyingHost (normalised);
            runBlock (*plugin);

            EXPECT_EQ (labelOf (entry, heldValues (*plugin)[entry.id]), offered) << entry.name << " at value " << k;
        }
    }
}

TEST_F (Lv2Hosting, TheFactoryPresetsAreTheProgramsAndChoosingOneSetsItsValues)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    std::map<juce::String, int> programs;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        programs[plugin->getProgramName (i)] = i;
    ASSERT_EQ (programs.size(), tessaryFactoryPresets().size());

    for (const auto& preset : tessaryFactoryPresets())
    {
        ASSERT_EQ (programs.count (preset.name), 1u) << preset.name;
        plugin->setCurrentProgram (programs[preset.name]);
        runBlock (*plugin);

        const auto held = heldValues (*plugin);
        const auto expected = preset.settings()->byIndex();
        for (const auto& entry : tessaryParameterTable)
            EXPECT_NEAR (held.at (entry.id), expected[static_cast<size_t> (indexOf (entry.parameter))], 1.0e-6f) << preset.name << ": " << entry.id;
    }
}

TEST_F (Lv2Hosting, TheHostsTimePositionReachesTheSyncedClock)
{
    // "Binary", 16 steps of 1/16: a pass lasts one bar, so a render from the next bar plays what a
    // render from the song start plays, and one from half a step later or at another tempo not.
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (tempo);
            info.setPpqPosition (start + samples * tempo / (60.0 * 44100.0));
            info.setIsPlaying (true);
            return info;
        }

        double tempo, start;
        juce::int64 samples = 0;
    };

    const auto renderFrom = [this] (double tempo, double start) {
        auto plugin = load();
        juce::AudioBuffer<float> output (2, 256 * 100);
        if (plugin == nullptr)
            return output;

        for (const auto& [name, value] : { std::pair<const char*, float> { "Sync", 1.0f }, { "Steps", 1.0f }, { "Mode", 0.0f }, { "Rate", 0.781f }, { "Mix", 1.0f }, { "Depth", 1.0f } })
            if (auto* parameter = parameterNamed (*plugin, name))
                parameter->setValueNotifyingHost (value);

        PlayHead playHead;
        playHead.tempo = tempo;
        playHead.start = start;
        plugin->setPlayHead (&playHead);

        juce::MidiBuffer midi;
        for (int block = 0; block < 100; ++block)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, block * 256, 256);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (view.getWritePointer (c), 0.5f, 256);
            plugin->processBlock (view, midi);
            playHead.samples += 256;
        }

        plugin->setPlayHead (nullptr);
        return output;
    };

    const auto same = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b) {
        for (int c = 0; c < 2; ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;
        return true;
    };

    const auto fromStart = renderFrom (128.0, 0.0);
    EXPECT_TRUE (same (fromStart, renderFrom (128.0, 4.0)));
    EXPECT_FALSE (same (fromStart, renderFrom (128.0, 0.125)));
    EXPECT_FALSE (same (fromStart, renderFrom (90.0, 0.0)));
}
