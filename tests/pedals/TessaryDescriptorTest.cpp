#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <FerrolumeAssets.h>

#include <gtest/gtest.h>

TEST (TessaryDescriptor, CarriesTheProductValues)
{
    const auto d = createTessaryDescriptor();

    EXPECT_EQ (d.id, "tessary");
    EXPECT_EQ (d.name, "Ferrolume");
    EXPECT_EQ (d.skinImageData, FerrolumeAssets::skin_png);
    EXPECT_EQ (d.skinImageSize, FerrolumeAssets::skin_pngSize);
    EXPECT_EQ (std::tie (d.skinCrop.x, d.skinCrop.y, d.skinCrop.width, d.skinCrop.height), std::make_tuple (70, 20, 1115, 1160));
    EXPECT_EQ (d.knobRadius, 57);
    EXPECT_EQ (d.editorWidth, 640);
    EXPECT_EQ (d.bypassParamId, "active");
    EXPECT_FALSE (d.stereoOnly);

    struct Knob { const char* id; int x, y; float sweep, offset; };
    const Knob knobs[] = { { "steps", 232, 216, 96.0f, 7.0f }, { "rate", 428, 216, 300.0f, 0.0f },
                           { "depth", 629, 217, 300.0f, 0.0f }, { "pattern", 828, 217, 300.0f, 0.0f },
                           { "mix", 1028, 216, 300.0f, 0.0f } };
    ASSERT_EQ (d.knobs.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (d.knobs[i].paramId, knobs[i].id);
        EXPECT_EQ (d.knobs[i].x, knobs[i].x);
        EXPECT_EQ (d.knobs[i].y, knobs[i].y);
        EXPECT_EQ (d.knobs[i].sweepDegrees, knobs[i].sweep);
        EXPECT_EQ (d.knobs[i].offsetDegrees, knobs[i].offset);
    }

    ASSERT_EQ (d.footSwitches.size(), 1u);
    const auto& f = d.footSwitches[0];
    EXPECT_EQ (f.paramId, "active");
    EXPECT_EQ (std::tie (f.x, f.y, f.radius, f.ledX, f.ledY, f.ledRadius, f.ledLensRadius),
               std::make_tuple (627, 824, 69, 626, 737, 44, 14));
    EXPECT_EQ (f.ledGlowColour, 0xff2a1a0au);
    EXPECT_EQ (f.ledLensColour, 0xff3a2206u);

    ASSERT_EQ (d.modeSwitches.size(), 1u);
    const auto& m = d.modeSwitches[0];
    EXPECT_EQ (m.paramId, "mode");
    EXPECT_EQ (std::tie (m.x, m.y, m.width, m.height, m.spriteX, m.spriteY, m.frameWidth, m.frameHeight, m.numPositions),
               std::make_tuple (900, 345, 210, 115, 900, 340, 100, 120, 3));
    EXPECT_EQ (m.spriteImageData, FerrolumeAssets::lever_png);
    EXPECT_EQ (m.spriteImageSize, FerrolumeAssets::lever_pngSize);

    struct Parameter { const char* id; const char* name; float defaultValue; bool isBool; juce::StringArray choices; };
    const Parameter parameters[] = {
        { "steps", "Steps", 2.0f, false, { "1", "2", "4", "8", "16" } },
        { "rate", "Rate", 0.5f, false, {} },
        { "depth", "Depth", 0.5f, false, {} },
        { "pattern", "Pattern", 0.5f, false, {} },
        { "mix", "Mix", 0.5f, false, {} },
        { "mode", "Mode", 1.0f, false, { "Binary", "Analytical", "Difference" } },
        { "active", "Active", 1.0f, true, {} },
    };
    ASSERT_EQ (d.parameters.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (d.parameters[i].id, parameters[i].id);
        EXPECT_EQ (d.parameters[i].name, parameters[i].name);
        EXPECT_EQ (d.parameters[i].defaultValue, parameters[i].defaultValue);
        EXPECT_EQ (d.parameters[i].isBool, parameters[i].isBool);
        EXPECT_EQ (d.parameters[i].choices, parameters[i].choices);
    }
}

TEST (TessaryDescriptor, FactoryMakesANewEngineEachCall)
{
    const auto d = createTessaryDescriptor();
    const auto a = d.createDSP();
    const auto b = d.createDSP();
    EXPECT_NE (dynamic_cast<TessaryDSP*> (a.get()), nullptr);
    EXPECT_NE (a.get(), b.get());

    const auto copy = d;
    EXPECT_EQ (copy.skinImageData, d.skinImageData);
    EXPECT_NE (dynamic_cast<TessaryDSP*> (copy.createDSP().get()), nullptr);
}

TEST (TessaryPlugin, FreshInstancesHaveTheDefaultsAndAreIndependent)
{
    std::unique_ptr<juce::AudioProcessor> first (createPluginFilter());
    std::unique_ptr<juce::AudioProcessor> second (createPluginFilter());
    auto& p = dynamic_cast<PedalPluginProcessor&> (*first);
    auto& q = dynamic_cast<PedalPluginProcessor&> (*second);

    EXPECT_EQ (p.getName(), "Ferrolume");
    EXPECT_NE (&p.getDescriptor(), &q.getDescriptor());

    const std::pair<const char*, float> defaults[] = { { "steps", 2.0f }, { "rate", 0.5f }, { "depth", 0.5f }, { "pattern", 0.5f },
                                                       { "mix", 0.5f }, { "mode", 1.0f }, { "active", 1.0f } };
    const auto& hostOrder = p.getParameters();
    ASSERT_EQ (hostOrder.size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        const auto& [id, value] = defaults[i];
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (hostOrder[i])->paramID, id);
        EXPECT_EQ (p.getValueTreeState().getRawParameterValue (id)->load(), value) << id;
    }

    q.getValueTreeState().getParameter ("rate")->setValueNotifyingHost (0.9f);
    EXPECT_EQ (p.getValueTreeState().getRawParameterValue ("rate")->load(), 0.5f);
}
