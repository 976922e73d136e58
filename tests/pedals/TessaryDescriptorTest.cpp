// The Tessary pedal's parameters are named once, in TessaryParameters.h: the descriptor, the
// engines' starting values, the settings tests use and the plug-in's host parameters all derive
// from that table. Reordering its rows breaks the build (the rows must follow the enumeration);
// reordering both moves the host order, which the saved-project fixtures catch.

#include "pedals/tessary/TessaryDescriptor.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryParameters.h"
#include "support/PlainTessaryDSP.h"

#include <gtest/gtest.h>

#include <algorithm>

// Looks up each table row's values in the descriptor, the host parameter, both engines and the
// default settings. The comparisons are exact, so even a rounded copy of a default fails.
TEST (TessaryParameters, DescriptorEnginesAndSettingsFollowTheTable)
{
    const auto d = createTessaryDescriptor();
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    // A cast to a reference throws std::bad_cast when the type is wrong, so the test fails here
    // instead of going on. The plugin pointer keeps ownership.
    auto& pedal = dynamic_cast<PedalPluginProcessor&> (*plugin);
    const TessaryDSP engine;
    const PlainTessaryDSP plain;

    // Both counts are asserted first because the loop uses one index for the descriptor's list and
    // the host's list.
    ASSERT_EQ (d.parameters.size(), tessaryParameterTable.size());
    ASSERT_EQ (plugin->getParameters().size(), numTessaryParameters);

    for (const auto& entry : tessaryParameterTable)
    {
        const auto i = indexOf (entry.parameter);
        const auto& spec = d.parameters[static_cast<size_t> (i)];
        SCOPED_TRACE (entry.id);

        EXPECT_EQ (spec.id, entry.id);
        EXPECT_EQ (spec.name, entry.name);
        EXPECT_EQ (spec.defaultValue, entry.defaultValue);
        EXPECT_EQ (spec.isBool, entry.isBool);
        // Choices are stored as one comma-separated string, so "a,b,c" gives three entries. A null
        // pointer means no choices, and the descriptor's list must then be empty.
        EXPECT_EQ (spec.choices, entry.choices != nullptr ? juce::StringArray::fromTokens (entry.choices, ",", {}) : juce::StringArray());

        auto* hostParameter = dynamic_cast<juce::RangedAudioParameter*> (plugin->getParameters()[i]);
        ASSERT_NE (hostParameter, nullptr);
        EXPECT_EQ (hostParameter->paramID, entry.id);
        EXPECT_EQ (hostParameter->getName (100), entry.name);
        // The raw value is in the parameter's own units, not the host's 0 to 1 scale, so it
        // compares directly with the table.
        EXPECT_EQ (pedal.getValueTreeState().getRawParameterValue (entry.id)->load(), entry.defaultValue);

        EXPECT_EQ (engine.getParameter (i), entry.defaultValue);
        EXPECT_EQ (plain.getParameter (i), entry.defaultValue);
        EXPECT_EQ (TessarySettings().byIndex()[static_cast<size_t> (i)], entry.defaultValue);

        // A named setting reaches the engine at its parameter's index and nowhere else.
        const auto marked = TessarySettings().with (entry.parameter, 42.0f).byIndex();
        // For i = 2 the comparison must be true at j = 2 and false at every other j. The marker
        // works only while no parameter has 42 as its default.
        for (int j = 0; j < numTessaryParameters; ++j)
            EXPECT_EQ (marked[static_cast<size_t> (j)] == 42.0f, j == i) << j;
    }
}

TEST (TessaryDescriptor, EveryControlNamesAParameterAndTheFootswitchIsTheBypass)
{
    const auto d = createTessaryDescriptor();
    const auto known = [&d] (const juce::String& id) {
        return std::any_of (d.parameters.begin(), d.parameters.end(), [&id] (const auto& p) { return p.id == id; });
    };

    for (const auto& knob : d.knobs)
        EXPECT_TRUE (known (knob.paramId)) << knob.paramId;

    // The size is asserted so that an empty list ends the test before element 0 is read; the mode
    // and toggle switches below do the same.
    ASSERT_EQ (d.footSwitches.size(), 1u);
    EXPECT_EQ (d.footSwitches[0].paramId, d.bypassParamId);
    EXPECT_EQ (d.bypassParamId, entryOf (TessaryParameter::active).id);

    ASSERT_EQ (d.modeSwitches.size(), 1u);
    EXPECT_EQ (d.modeSwitches[0].paramId, entryOf (TessaryParameter::mode).id);
    EXPECT_EQ (juce::StringArray::fromTokens (entryOf (TessaryParameter::mode).choices, ",", {}).size(),
               d.modeSwitches[0].numPositions);

    ASSERT_EQ (d.toggleSwitches.size(), 1u);
    EXPECT_EQ (d.toggleSwitches[0].paramId, entryOf (TessaryParameter::sync).id);
    EXPECT_TRUE (entryOf (TessaryParameter::sync).isBool);
}

TEST (TessaryDescriptor, FactoryMakesAnIndependentEngineEachCall)
{
    const auto d = createTessaryDescriptor();
    auto a = d.createDSP();
    auto b = d.createDSP();
    auto* first = dynamic_cast<TessaryDSP*> (a.get());
    auto* second = dynamic_cast<TessaryDSP*> (b.get());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const auto mix = indexOf (TessaryParameter::mix);
    // 0.125 is exact in binary floating point, so plain equality can check it. If the engines
    // shared their values, second would return it too instead of the default.
    first->setParameter (mix, 0.125f);
    EXPECT_EQ (first->getParameter (mix), 0.125f);
    EXPECT_EQ (second->getParameter (mix), entryOf (TessaryParameter::mix).defaultValue);

    // A copy of the descriptor makes engines too.
    const auto copy = d;
    EXPECT_NE (dynamic_cast<TessaryDSP*> (copy.createDSP().get()), nullptr);
}

TEST (TessaryPlugin, InstancesAreIndependent)
{
    std::unique_ptr<juce::AudioProcessor> first (createPluginFilter());
    std::unique_ptr<juce::AudioProcessor> second (createPluginFilter());
    auto& p = dynamic_cast<PedalPluginProcessor&> (*first);
    auto& q = dynamic_cast<PedalPluginProcessor&> (*second);

    EXPECT_EQ (p.getName(), "Ferrolume");

    // The setter takes the host's 0 to 1 scale, and the changed value gets a tolerance because
    // converting it may round. The untouched instance must still read exactly 0.5.
    q.getValueTreeState().getParameter ("rate")->setValueNotifyingHost (0.9f);
    EXPECT_EQ (p.getValueTreeState().getRawParameterValue ("rate")->load(), 0.5f);
    EXPECT_NEAR (q.getValueTreeState().getRawParameterValue ("rate")->load(), 0.9f, 1.0e-6f);
}
