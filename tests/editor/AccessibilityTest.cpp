// The pedal as a screen reader meets it, through JUCE's accessibility interface (what reaches
// Windows UI Automation; on Linux, JUCE 7 hands it to no screen reader, and these tests read it
// directly): the window's title, the knobs as sliders with their parameter's name and text, the
// footswitch as a toggle and the lever as a choice of positions.

#include "EditorTestSupport.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <gtest/gtest.h>

namespace
{
using Events = std::vector<std::string>;

struct TessaryAccessibility : TessaryControls
{
    static juce::AccessibilityHandler& handlerOf (juce::Component& c)
    {
        auto* handler = c.getAccessibilityHandler();
        EXPECT_NE (handler, nullptr);
        return *handler;
    }

    /** Runs one refresh period of the skin and returns the areas it asked to repaint. */
    std::vector<juce::Rectangle<int>> areasRepaintedWithinOnePeriod()
    {
        std::vector<juce::Rectangle<int>> areas;
        skin.setCachedComponentImage (new RepaintRecorder (areas));
        areas.clear(); // installing it asks for a repaint of its own
        runMessageLoopFor (PedalSkinComponent::refreshIntervalMs + 20);
        skin.setCachedComponentImage (nullptr);

        // The recorder kept the skin from painting: let the window paint what it shows now.
        runMessageLoopFor (30);
        return areas;
    }

    bool touches (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> target) const
    {
        return std::any_of (areas.begin(), areas.end(), [target] (auto a) { return a.intersects (target); });
    }

    void SetUp() override
    {
        // JUCE's timer thread starts with the first run of the message loop.
        runMessageLoopFor (100);
    }
};
} // namespace

TEST_F (TessaryAccessibility, WindowIsTitledWithThePedalsName)
{
    EXPECT_EQ (handlerOf (open.editor()).getTitle(), "Ferrolume");
}

TEST_F (TessaryAccessibility, KnobsAreSlidersNamedAndVoicedByTheirParameters)
{
    struct Case
    {
        const char* id;
        const char* title;
        float raw;
    };
    const Case cases[] = { { "steps", "Steps", 4.0f }, { "rate", "Rate", 0.25f }, { "depth", "Depth", 0.75f }, { "pattern", "Pattern", 0.125f }, { "mix", "Mix", 1.0f } };
    ASSERT_EQ (knobs.size(), std::size (cases));

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& c = cases[i];
        auto& handler = handlerOf (*knobs[i]);
        auto& p = parameter (c.id);
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::slider) << c.id;
        EXPECT_EQ (handler.getTitle(), c.title) << c.id;

        // The host's own text for the value, as a host's parameter list shows it.
        setRaw (processor, c.id, c.raw);
        auto* value = handler.getValueInterface();
        ASSERT_NE (value, nullptr) << c.id;
        EXPECT_EQ (value->getCurrentValueAsString(), p.getCurrentValueAsText()) << c.id;
        EXPECT_FALSE (value->isReadOnly()) << c.id;

        // Set through the interface: the parameter follows, as one gesture.
        ParameterEventLog log (p);
        value->setValue (p.convertFrom0to1 (0.0f));
        EXPECT_EQ (p.getValue(), 0.0f) << c.id;
        ASSERT_FALSE (log.events.empty()) << c.id;
        EXPECT_EQ (log.events.front(), "begin") << c.id;
        EXPECT_EQ (log.events.back(), "end") << c.id;
    }

    EXPECT_EQ (handlerOf (*knobs[0]).getValueInterface()->getCurrentValueAsString(), "1");
}

TEST_F (TessaryAccessibility, FootSwitchIsAToggleThatFlipsActiveAsAClickDoes)
{
    auto& handler = handlerOf (footSwitch);
    EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (handler.getTitle(), "Active");
    EXPECT_TRUE (handler.getCurrentState().isCheckable());
    EXPECT_TRUE (handler.getCurrentState().isChecked());

    ParameterEventLog log (parameter ("active"));
    ASSERT_TRUE (handler.getActions().invoke (juce::AccessibilityActionType::toggle));

    EXPECT_EQ (getRaw (processor, "active"), 0.0f);
    EXPECT_FALSE (handler.getCurrentState().isChecked());
    EXPECT_EQ (log.events, (Events { "value 0.000" })); // a click's single change, no gesture

    // The LED follows within one refresh period.
    const auto led = skin.getLedBounds (0);
    EXPECT_TRUE (touches (areasRepaintedWithinOnePeriod(), led));
    EXPECT_EQ (render (skin).getPixelAt (319, 411), juce::Colour (0xff3a2206)); // the unlit lens

    ASSERT_TRUE (handler.getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (getRaw (processor, "active"), 1.0f);
    EXPECT_TRUE (handler.getCurrentState().isChecked());

    // The host turning it is reported too.
    setRaw (processor, "active", 0.0f);
    EXPECT_FALSE (handler.getCurrentState().isChecked());
}

TEST_F (TessaryAccessibility, LeverOffersEachModeAsAChoiceTakenInOneGesture)
{
    setRaw (processor, "mode", 0.0f);
    runMessageLoopFor (PedalSkinComponent::refreshIntervalMs + 20);

    auto& handler = handlerOf (lever);
    EXPECT_EQ (handler.getTitle(), "Mode");
    auto* value = handler.getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getCurrentValueAsString(), "Binary");

    const auto choices = handler.getChildren();
    ASSERT_EQ (choices.size(), 3u);
    const char* const names[] = { "Binary", "Analytical", "Difference" };

    for (size_t i = 0; i < choices.size(); ++i)
    {
        EXPECT_EQ (choices[i]->getRole(), juce::AccessibilityRole::radioButton) << i;
        EXPECT_EQ (choices[i]->getTitle(), names[i]) << i;
        EXPECT_EQ (choices[i]->getCurrentState().isChecked(), i == 0) << i;
    }

    // Each choice selects its position with one gesture, as a click on its band does.
    const auto frame = skin.getLeverFrameBounds (0);

    for (const auto i : { 2, 1, 1, 0 })
    {
        ParameterEventLog log (parameter ("mode"));
        const auto previous = getRaw (processor, "mode");
        ASSERT_TRUE (choices[(size_t) i]->getActions().invoke (juce::AccessibilityActionType::press)) << i;

        EXPECT_EQ (getRaw (processor, "mode"), static_cast<float> (i));
        const auto normalised = juce::String (static_cast<float> (i) * 0.5f, 3).toStdString();
        EXPECT_EQ (log.events, (Events { "begin", "value " + normalised, "end" })) << i;
        EXPECT_EQ (value->getCurrentValueAsString(), names[i]);

        for (size_t j = 0; j < choices.size(); ++j)
            EXPECT_EQ (choices[j]->getCurrentState().isChecked(), j == (size_t) i) << i << " " << j;

        // The lever picture follows within one refresh period when the position changed.
        if (previous != static_cast<float> (i))
        {
            EXPECT_TRUE (touches (areasRepaintedWithinOnePeriod(), frame)) << i;
        }
    }

    // The value can be set by a position's name as well; a name of no position changes nothing.
    ParameterEventLog log (parameter ("mode"));
    value->setValueAsString ("difference");
    EXPECT_EQ (getRaw (processor, "mode"), 2.0f);
    value->setValueAsString ("Sideways");
    EXPECT_EQ (getRaw (processor, "mode"), 2.0f);
    EXPECT_EQ (log.events, (Events { "begin", "value 1.000", "end" }));
}

TEST_F (TessaryAccessibility, PositionChoicesLeaveTheMouseToTheLever)
{
    // The choices lie over the lever's bands but take no clicks: the pointer finds the lever.
    const auto bands = handlerOf (lever).getChildren();
    ASSERT_EQ (bands.size(), 3u);

    for (size_t i = 0; i < bands.size(); ++i)
    {
        auto& band = bands[i]->getComponent();
        const auto centre = band.getBounds().getCentre();
        EXPECT_EQ (lever.getComponentAt (centre), &lever) << i;
        EXPECT_EQ (band.getBounds().getY(), lever.getHeight() * static_cast<int> (i) / 3) << i;
    }
}

TEST_F (TessaryAccessibility, StepLightsAreOneReadOnlyElementThatReadsThePattern)
{
    auto* lights = skin.getStepLights (0);
    ASSERT_NE (lights, nullptr);
    auto& handler = handlerOf (*lights);
    EXPECT_EQ (handler.getTitle(), "Steps");
    EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::staticText);
    EXPECT_FALSE (lights->getWantsKeyboardFocus());
    auto* value = handler.getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_TRUE (value->isReadOnly());

    // Four steps of "Binary", pattern 0: the two channels' tables, in percent.
    setRaw (processor, "mode", 0.0f);
    setRaw (processor, "steps", 2.0f);
    setRaw (processor, "pattern", 0.0f);
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    runMessageLoopFor (PedalSkinComponent::refreshIntervalMs + 20);

    const auto text = value->getCurrentValueAsString();
    EXPECT_TRUE (text.startsWith ("4 steps; left: ")) << text;
    EXPECT_TRUE (text.contains ("; right: ")) << text;
    EXPECT_TRUE (text.endsWith (" percent")) << text;
    EXPECT_EQ (text.fromFirstOccurrenceOf ("left: ", false, false).upToFirstOccurrenceOf (" percent", false, false).removeCharacters ("0123456789").length(),
               juce::String (", , , ").length())
        << "four levels: " << text;

    // The value names the pattern, not the step that plays: it stays while the steps go round.
    for (int i = 0; i < 50; ++i)
        processor.processBlock (block, midi);
    runMessageLoopFor (PedalSkinComponent::refreshIntervalMs + 20);
    EXPECT_EQ (value->getCurrentValueAsString(), text);

    setRaw (processor, "active", 0.0f);
    processor.processBlock (block, midi);
    runMessageLoopFor (PedalSkinComponent::refreshIntervalMs + 20);
    EXPECT_EQ (value->getCurrentValueAsString(), "Off");
}
