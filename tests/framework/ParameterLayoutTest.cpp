/*
 * Checks how a list of parameter specs becomes the processor's JUCE parameters: their kind, order,
 * default, stepping and text. Each test swaps its own specs into a ready-made descriptor, builds a
 * real processor from it and looks at the result through the parameter object (normalised value,
 * text) and through the raw value the state tree holds.
 */
#include "framework/descriptor/ParameterLayout.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "support/TestDescriptors.h"

#include <gtest/gtest.h>

namespace
{
PedalDescriptor descriptorWith (std::vector<ParameterSpec> parameters)
{
    auto d = makeSevenParameterDescriptor();
    d.parameters = std::move (parameters);
    // The bypass id would otherwise still name a parameter from the list that was just replaced.
    d.bypassParamId = {};
    return d;
}

// Returns a reference for direct use, so the id has to be one that the test put into its list.
juce::RangedAudioParameter& parameter (PedalPluginProcessor& p, const juce::String& id)
{
    auto* param = p.getValueTreeState().getParameter (id);
    EXPECT_NE (param, nullptr) << id;
    return *param;
}
} // namespace

TEST (ParameterLayout, KindFollowsChoicesThenIsBool)
{
    PedalPluginProcessor p (descriptorWith ({
        { "c", "Choice", 0.0f, true, { "a", "b" } }, // choices win over isBool
        { "b", "Bool", 0.0f, true, {} },
        { "f", "Float", 0.25f, false, {} },
    }));

    // The concrete JUCE class shows which kind was chosen.
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (&parameter (p, "c")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&parameter (p, "b")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&parameter (p, "f")), nullptr);

    const auto& hostOrder = p.getParameters();
    ASSERT_EQ (hostOrder.size(), 3);
    // Hosts see the parameters in this order, so it must follow the list, not the ids' alphabet.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (hostOrder[i])->paramID,
                   juce::StringArray ({ "c", "b", "f" })[i]);

    EXPECT_EQ (parameter (p, "f").getName (64), "Float");
    EXPECT_EQ (parameter (p, "f").getVersionHint(), 1);
    EXPECT_TRUE (parameter (p, "f").isAutomatable());
    EXPECT_EQ (parameter (p, "f").getLabel(), "");
}

TEST (ParameterLayout, DefaultsAreTruncatedAndThresholded)
{
    struct Case
    {
        float defaultValue;
        bool isBool;
        // Zero leaves the choice list empty, so isBool alone decides between a switch and a
        // continuous parameter.
        int numChoices;
        float expectedRaw;
    };
    const Case cases[] = {
        { 2.0f, false, 5, 2.0f },
        { 2.9f, false, 5, 2.0f }, // choice defaults truncate toward zero
        { 1.0f, true, 0, 1.0f },
        { 0.5f, true, 0, 0.0f }, // exactly 0.5 is off
        { 0.51f, true, 0, 1.0f },
        { 0.5f, false, 0, 0.5f },
    };

    for (const auto& c : cases)
    {
        juce::StringArray choices;
        // The labels are arbitrary; only their number matters here.
        for (int i = 0; i < c.numChoices; ++i)
            choices.add (juce::String (i));

        PedalPluginProcessor p (descriptorWith ({ { "x", "X", c.defaultValue, c.isBool, choices } }));
        // Read straight after construction, so this is the default itself. For a switch it has to
        // exceed 0.5 to count as on.
        EXPECT_FLOAT_EQ (p.getValueTreeState().getRawParameterValue ("x")->load(), c.expectedRaw)
            << "default " << c.defaultValue << " isBool " << c.isBool;
    }
}

TEST (ParameterLayout, ContinuousParameterSnapsToThousandthsAndShowsThreeDecimals)
{
    PedalPluginProcessor p (descriptorWith ({ { "f", "Float", 0.5f, false, {} } }));
    auto& f = parameter (p, "f");

    EXPECT_EQ (f.getCurrentValueAsText(), "0.500");
    EXPECT_FLOAT_EQ (p.getValueTreeState().getRawParameterValue ("f")->load(), 0.5f);

    // The text alone could hide an unsnapped value, since 0.12345 also prints as 0.123; that is
    // why the raw value is checked as well.
    f.setValueNotifyingHost (0.12345f);
    EXPECT_NEAR (p.getValueTreeState().getRawParameterValue ("f")->load(), 0.123f, 1e-6f);
    EXPECT_EQ (f.getCurrentValueAsText(), "0.123");
}

TEST (ParameterLayout, FiveChoicesMapToQuarterSteps)
{
    PedalPluginProcessor p (descriptorWith ({ { "s", "Steps", 0.0f, false, { "1", "2", "4", "8", "16" } } }));
    auto& s = parameter (p, "s");

    for (int index = 0; index < 5; ++index)
    {
        // Hosts work with 0 to 1, so index 3 of 0 to 4 is sent as 0.75. The raw value comes back
        // as the index 3, not as the 8 that its label shows.
        s.setValueNotifyingHost (s.convertTo0to1 (static_cast<float> (index)));
        EXPECT_FLOAT_EQ (s.getValue(), static_cast<float> (index) * 0.25f);
        EXPECT_FLOAT_EQ (p.getValueTreeState().getRawParameterValue ("s")->load(), static_cast<float> (index));
        EXPECT_EQ (s.getCurrentValueAsText(), juce::StringArray ({ "1", "2", "4", "8", "16" })[index]);
    }
}

TEST (ParameterLayout, EmptyListGivesEmptyLayout)
{
    // No specs and no bypass id: the processor must still construct, and must add no parameter of
    // its own.
    PedalPluginProcessor p (descriptorWith ({}));
    EXPECT_TRUE (p.getParameters().isEmpty());
}
