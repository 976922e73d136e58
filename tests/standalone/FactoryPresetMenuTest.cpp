// The Standalone app's Presets menu: it lists every factory preset by name, and choosing one sets
// the parameters to what loading the preset's file in a host sets them to, from any settings before.

#include "standalone/FactoryPresetMenu.h"
#include "FactoryPresetFiles.h"
#include "VstPresetFile.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Tests the menu's contents, its ticks and the parameter changes it makes, on PedalPluginProcessor
// objects that each test creates for itself. The helpers reduce a popup menu to plain items and a
// processor to a vector of normalised values, so that the tests can compare whole results. Item
// IDs link the parts: an ID is a preset's position in tessaryFactoryPresets() plus one, and
// factoryPresetForMenuItem leads from it back to the preset. The FactoryPresetChoice tests run
// once for each index of that table, the others once.
struct MenuItem
{
    int itemId;
    juce::String text;
    bool ticked, header;
};

std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;

    // The iterator starts before the first item, so next() has to succeed before getItem() is
    // called. It does not enter submenus by default, so presets placed in one would be missing
    // from the result.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (! item.isSeparator)
            items.push_back ({ item.itemID, item.text, item.isTicked, item.isSectionHeader });
    }

    return items;
}

/** Every parameter of the processor, normalised, in the host's order. */
std::vector<float> valuesOf (PedalPluginProcessor& processor)
{
    std::vector<float> values;

    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

/** The processor's parameters after the preset's .vstpreset file, as a host hands it over. */
std::vector<float> valuesAfterLoadingTheFile (const TessaryPreset& preset, const juce::MemoryBlock& stateBefore)
{
    juce::String problem;
    const auto contents = vstPresetFile::read (factoryPresetFiles::vst3PresetFor (preset), factoryPresetFiles::vst3ComponentClass(), problem);
    EXPECT_TRUE (contents.has_value()) << problem;

    PedalPluginProcessor processor (createTessaryDescriptor());
    // Both sides of a comparison begin from the same state, so a parameter that the file leaves
    // alone counts as a difference only if the menu changes it.
    processor.setStateInformation (stateBefore.getData(), static_cast<int> (stateBefore.getSize()));

    // A file that could not be read has already failed the test above; the values returned are
    // then those of stateBefore.
    if (contents)
    {
        const auto state = factoryPresetFiles::processorStateWithin (contents->componentState);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    return valuesOf (processor);
}

/** A state far from every preset: each control at the other end from its default. */
juce::MemoryBlock unlikeAnyPreset()
{
    TessarySettings settings;
    settings.steps = 0.0f;
    settings.rate = 0.013f;
    settings.depth = 0.027f;
    settings.pattern = 0.991f;
    settings.mix = 0.004f;
    settings.mode = 0.0f;
    settings.active = 0.0f;
    settings.sync = 1.0f;
    return factoryPresetFiles::processorStateFor (settings);
}

// The preset must be an element of the table itself, since the ID comes from pointer subtraction:
// the first element gives 0 + 1 = 1. A copy of a preset has no valid ID.
int itemIdOf (const TessaryPreset& preset)
{
    const auto& presets = tessaryFactoryPresets();
    return static_cast<int> (&preset - presets.data()) + 1;
}
} // namespace

TEST (FactoryPresetMenu, ListsEveryFactoryPresetByNameInTheTablesOrderUnderItsMode)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    const auto items = itemsOf (createFactoryPresetMenu (processor.getValueTreeState()));

    std::vector<juce::String> names, headers, expectedNames, expectedHeaders;
    juce::String header;

    // Items come in menu order, so header holds the latest heading passed and each preset is
    // checked against it.
    for (const auto& item : items)
    {
        if (item.header)
        {
            header = item.text;
            headers.push_back (header);
            continue;
        }

        const auto* preset = factoryPresetForMenuItem (item.itemId);
        ASSERT_NE (preset, nullptr) << item.text << " has the ID of no preset: " << item.itemId;
        EXPECT_EQ (item.text, juce::String (preset->name)) << "item " << item.itemId;
        EXPECT_EQ (header, juce::String (preset->mode)) << preset->name << " is under another mode's heading";
        names.push_back (item.text);
    }

    for (const auto& preset : tessaryFactoryPresets())
    {
        expectedNames.push_back (preset.name);
        // A heading is expected only where the mode differs from the one before, so presets of one
        // mode must stand together in the table; a mode that came back later would be expected
        // twice.
        if (expectedHeaders.empty() || expectedHeaders.back() != preset.mode)
            expectedHeaders.push_back (preset.mode);
    }

    EXPECT_EQ (names, expectedNames);
    EXPECT_EQ (headers, expectedHeaders);
    // Both lists above follow the table, so the literal names also pin which modes there are and
    // their order.
    EXPECT_EQ (headers, (std::vector<juce::String> { "Binary", "Analytical", "Difference" }));
}

TEST (FactoryPresetMenu, AnIdOfNoItemIsNoPreset)
{
    const auto count = static_cast<int> (tessaryFactoryPresets().size());

    // Valid IDs run from 1 to count, so these lie just outside either end. A JUCE popup menu
    // reports 0 when it is closed without a choice.
    for (const auto itemId : { 0, -1, count + 1 })
        EXPECT_EQ (factoryPresetForMenuItem (itemId), nullptr) << itemId;
}

TEST (FactoryPresetMenu, TicksNothingAtTheDefaults)
{
    PedalPluginProcessor processor (createTessaryDescriptor());

    for (const auto& item : itemsOf (createFactoryPresetMenu (processor.getValueTreeState())))
        EXPECT_FALSE (item.ticked) << item.text;
}

TEST (FactoryPresetMenu, RefusesAPresetNamingAChoiceThePedalLacksAndChangesNothing)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    const auto before = valuesOf (processor);

    // These are copies, so the shared table stays as it is. Each has a single bad field, which
    // must be refused without the good ones being applied.
    auto badSteps = tessaryFactoryPresets().front();
    badSteps.steps = "3";
    auto badMode = tessaryFactoryPresets().front();
    badMode.mode = "Ternary";

    for (const auto* preset : { &badSteps, &badMode })
    {
        EXPECT_FALSE (applyFactoryPreset (processor.getValueTreeState(), *preset)) << preset->steps << ", " << preset->mode;
        EXPECT_EQ (valuesOf (processor), before);
        EXPECT_FALSE (holdsFactoryPreset (processor.getValueTreeState(), *preset));
    }
}

class FactoryPresetChoice : public testing::TestWithParam<size_t>
{
protected:
    // Returns a reference into the table, because itemIdOf and the address comparisons below
    // depend on the element's identity.
    const TessaryPreset& preset() const { return tessaryFactoryPresets()[GetParam()]; }
};

TEST_P (FactoryPresetChoice, SetsWhatLoadingThePresetsFileSets)
{
    // From the defaults, from a state unlike any preset, and from every other preset.
    std::vector<juce::MemoryBlock> statesBefore { factoryPresetFiles::processorStateFor ({}), unlikeAnyPreset() };

    // With N presets this makes 2 + (N - 1) = N + 1 starting states.
    for (const auto& other : tessaryFactoryPresets())
        if (&other != &preset())
            statesBefore.push_back (factoryPresetFiles::processorStateFor (*other.settings()));

    for (size_t i = 0; i < statesBefore.size(); ++i)
    {
        const auto& before = statesBefore[i];
        PedalPluginProcessor processor (createTessaryDescriptor());
        processor.setStateInformation (before.getData(), static_cast<int> (before.getSize()));

        // Goes through the item ID, as a choice in the menu does, instead of applying the preset
        // directly.
        const auto* chosen = factoryPresetForMenuItem (itemIdOf (preset()));
        ASSERT_EQ (chosen, &preset());
        ASSERT_TRUE (applyFactoryPreset (processor.getValueTreeState(), *chosen));

        const auto expected = valuesAfterLoadingTheFile (preset(), before);
        const auto actual = valuesOf (processor);
        // The loop below indexes both vectors by the size of actual, so unequal sizes have to stop
        // the test here.
        ASSERT_EQ (actual.size(), expected.size());

        for (size_t p = 0; p < actual.size(); ++p)
            EXPECT_NEAR (actual[p], expected[p], 1.0e-6f) << processor.getParameters()[static_cast<int> (p)]->getName (32) << ", from state " << i;
    }
}

TEST_P (FactoryPresetChoice, IsTickedAloneOnceChosenAndNoLongerWhenAKnobMovesOneStep)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    auto& parameters = processor.getValueTreeState();
    ASSERT_TRUE (applyFactoryPreset (parameters, preset()));

    for (const auto& item : itemsOf (createFactoryPresetMenu (parameters)))
        EXPECT_EQ (item.ticked, ! item.header && item.itemId == itemIdOf (preset())) << item.text;

    auto* mix = parameters.getParameter ("mix");
    // One interval as a fraction of the range, which is a step in normalised terms for a range
    // without skew: an interval of 0.1 over 0 to 100 would give 0.001.
    const auto step = mix->getNormalisableRange().interval / mix->getNormalisableRange().getRange().getLength();
    // Steps towards the middle, so that a mix at either end still moves: 1.0 goes down and 0.0
    // goes up, where a step outwards would leave the range.
    mix->setValueNotifyingHost (mix->getValue() + (mix->getValue() < 0.5f ? step : -step));
    EXPECT_FALSE (holdsFactoryPreset (parameters, preset()));
}

TEST_P (FactoryPresetChoice, IsOneGesturePerParameterItSets)
{
    struct GestureCounter final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // Records the parameter's index at the start and end of each gesture, in the order they
        // arrive.
        void parameterGestureChanged (int index, bool starting) override { (starting ? begun : ended).push_back (index); }
        std::vector<int> begun, ended;
    };

    PedalPluginProcessor processor (createTessaryDescriptor());
    GestureCounter counter;
    for (auto* parameter : processor.getParameters())
        parameter->addListener (&counter);

    ASSERT_TRUE (applyFactoryPreset (processor.getValueTreeState(), preset()));

    std::vector<int> named;
    // The expected indices follow tessaryParameterTable, so the comparisons below fail on a
    // gesture that is missing, repeated, out of order or for a parameter outside the table.
    for (const auto& entry : tessaryParameterTable)
        named.push_back (processor.getValueTreeState().getParameter (entry.id)->getParameterIndex());

    EXPECT_EQ (counter.begun, named);
    EXPECT_EQ (counter.ended, named);

    // The counter is declared after the processor and so is destroyed first; the parameters must
    // not keep a pointer to it.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (&counter);
}

INSTANTIATE_TEST_SUITE_P (EveryFactoryPreset, FactoryPresetChoice, testing::Range (size_t { 0 }, tessaryFactoryPresets().size()),
                          [] (const testing::TestParamInfo<size_t>& parameter) {
                              // GoogleTest does not accept spaces in test names, so "Slow Shimmer"
                              // becomes "SlowShimmer". The names must still differ once the spaces
                              // are gone.
                              return juce::String (tessaryFactoryPresets()[parameter.param].name).removeCharacters (" ").toStdString();
                          });
