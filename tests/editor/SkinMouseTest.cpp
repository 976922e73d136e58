/*
 * Sends made-up mouse events to the pedal's footswitch, lever and knobs, then checks the
 * parameter's raw value and, where it matters, the exact events its listeners hear. Most tests
 * share a fixture that holds the processor and the controls; the half-way test builds its own
 * processor and skin to put a footswitch on a continuous parameter. Raw values are real units or
 * choice indices, while the event log shows them normalised from 0 to 1. Where a test sets a
 * starting value and also logs, it sets the value first, so that the log holds just what the mouse
 * caused.
 */
#include "EditorTestSupport.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Events = std::vector<std::string>;

} // namespace

TEST_F (TessaryControls, FootSwitchClickTogglesActiveWithoutAGesture)
{
    ParameterEventLog log (parameter ("active"));

    // Active starts at 1, so the first click turns it off and the second turns it on again.
    click (footSwitch, centreOf (footSwitch));
    EXPECT_EQ (getRaw (processor, "active"), 0.0f);
    click (footSwitch, centreOf (footSwitch));
    EXPECT_EQ (getRaw (processor, "active"), 1.0f);

    // The exact list also proves that no "begin" or "end" surrounds the values and that each click
    // reports one change.
    EXPECT_EQ (log.events, (Events { "value 0.000", "value 1.000" }));
}

TEST_F (TessaryControls, FootSwitchCountsAReleaseAnywhereInsideItsSquare)
{
    // The area is 79 x 79 at width 640; its corners lie outside the round switch in the picture.
    struct Case
    {
        const char* what;
        juce::Point<float> down, up;
        bool toggles;
    };
    // With a side of 79, a release at 78.4 still lies inside and one at 79.6 does not. The corner
    // cases would fail if the test for a hit followed the round outline.
    const Case cases[] = {
        { "centre", { 39.5f, 39.5f }, { 39.5f, 39.5f }, true },
        { "top-left corner", { 0.0f, 0.0f }, { 0.0f, 0.0f }, true },
        { "bottom-right corner", { 78.0f, 78.0f }, { 78.4f, 78.4f }, true },
        { "dragged within the square", { 10.0f, 10.0f }, { 70.0f, 60.0f }, true },
        { "dragged off to the right", { 39.5f, 39.5f }, { 120.0f, 39.5f }, false },
        { "dragged off above", { 39.5f, 39.5f }, { 39.5f, -6.0f }, false },
        { "released just past the edge", { 39.5f, 39.5f }, { 79.6f, 39.5f }, false },
    };

    for (const auto& c : cases)
    {
        // Starting each case at 1 makes a toggle read 0 and a refused release read 1. Without it,
        // a case that toggles would leave 0 behind for the next.
        setRaw (processor, "active", 1.0f);
        pressAndRelease (footSwitch, c.down, c.up);
        EXPECT_EQ (getRaw (processor, "active"), c.toggles ? 0.0f : 1.0f) << c.what;
    }
}

TEST_F (TessaryControls, FootSwitchAnswersEveryButtonAndIgnoresModifiers)
{
    const juce::ModifierKeys buttons[] = {
        juce::ModifierKeys::leftButtonModifier,
        juce::ModifierKeys::rightButtonModifier,
        juce::ModifierKeys::middleButtonModifier,
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier),
        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier
                            | juce::ModifierKeys::commandModifier),
    };

    for (const auto& mods : buttons)
    {
        // The state carries over from one button to the next, so the expected value is the
        // opposite of what stood before the click, not a fixed one.
        const auto before = getRaw (processor, "active");
        click (footSwitch, centreOf (footSwitch), mods);
        EXPECT_EQ (getRaw (processor, "active"), 1.0f - before) << mods.getRawFlags();
    }
}

TEST (FootSwitchToggle, GoesOffOnlyFromAboveHalfWay)
{
    struct Case
    {
        float from, to;
    };
    // The comparison is strict: exactly 0.5 counts as off and goes to 1, while 0.501 counts as on
    // and goes to 0. The result is an end of the range, not a mirrored value such as 0.499.
    const Case cases[] = { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.5f, 1.0f }, { 0.501f, 0.0f }, { 0.499f, 1.0f } };

    for (const auto& c : cases)
    {
        // A footswitch on a continuous parameter can stand anywhere, half-way included.
        auto d = skinFixture::makeDescriptor();
        // The parameter is swapped in the descriptor before the processor is built from it.
        d.footSwitches[0].paramId = "mix";
        // The skin is given the processor's descriptor and state, so the processor is declared
        // first and outlives it.
        PedalPluginProcessor processor (d);
        PedalSkinComponent skin (processor.getDescriptor(), processor.getValueTreeState(), {});
        skin.setSize (320, 260);
        putOnDesktop (skin);
        setRaw (processor, "mix", c.from);

        auto& area = *childrenOfType<FootSwitchArea> (skin).at (0);
        click (area, { 25.0f, 25.0f });
        EXPECT_EQ (getRaw (processor, "mix"), c.to) << c.from;
    }
}

TEST_F (TessaryControls, LeverChoosesByThirdsWhereverTheClickFallsAcross)
{
    // At width 640 the click area is 121 x 66: thirds of 22 rows, decided by the unrounded position.
    struct Case
    {
        float y;
        const char* choice;
    };
    // The cases crowd the borders at 22 and 44. Rounded to whole rows, 21.6 would become 22 and
    // choose Analytical, and 43.9 would become 44 and choose Difference.
    const Case cases[] = {
        { 0.0f, "Binary" },
        { 11.0f, "Binary" },
        { 21.6f, "Binary" },
        { 22.0f, "Analytical" },
        { 33.0f, "Analytical" },
        { 43.9f, "Analytical" },
        { 44.0f, "Difference" },
        { 55.0f, "Difference" },
        { 65.0f, "Difference" },
        { 65.4f, "Difference" },
    };
    // These run from the left edge to near the right one of the 121 pixels; none of them may
    // change the choice.
    const float xs[] = { 0.0f, 30.0f, 60.5f, 100.0f, 120.0f };

    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (&parameter ("mode"));
    // Stops the test here if the parameter is not a choice, before the pointer is used below.
    ASSERT_NE (mode, nullptr);

    for (const auto& c : cases)
    {
        for (const auto x : xs)
        {
            // Starts from a position other than the expected one, so a click that did nothing
            // could not pass: Binary is approached from index 2, the other two from index 0.
            setRaw (processor, "mode", juce::String (c.choice) == "Binary" ? 2.0f : 0.0f);
            click (lever, { x, c.y });
            EXPECT_EQ (mode->getCurrentChoiceName(), c.choice) << x << ", " << c.y;
        }
    }
}

TEST_F (TessaryControls, LeverClickIsAlwaysOneWholeGesture)
{
    ParameterEventLog log (parameter ("mode"));

    // Row 33 is in the middle third, where the lever already stands, yet the whole gesture with
    // its value is still expected.
    click (lever, { 60.0f, 33.0f }); // the position it already has
    click (lever, { 60.0f, 60.0f });
    click (lever, { 60.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);

    // Three choices normalise to 0, 0.5 and 1. The last click shows that the right button moves
    // the lever as well.
    EXPECT_EQ (log.events, (Events { "begin", "value 0.500", "end",
                                     "begin", "value 1.000", "end",
                                     "begin", "value 0.000", "end" }));
}

TEST_F (TessaryControls, LeverIgnoresAReleaseOutsideItsArea)
{
    ParameterEventLog log (parameter ("mode"));

    // Each release misses a different edge of the 121 x 66 area: 70 is below it, 130 to its right
    // and -1 above it.
    pressAndRelease (lever, { 60.0f, 5.0f }, { 60.0f, 70.0f });
    pressAndRelease (lever, { 60.0f, 60.0f }, { 130.0f, 60.0f });
    pressAndRelease (lever, { 60.0f, 60.0f }, { 60.0f, -1.0f });

    EXPECT_EQ (getRaw (processor, "mode"), 1.0f);
    // An empty log means the press alone opens no gesture; otherwise a "begin" would stand here
    // even though the value never moved.
    EXPECT_TRUE (log.events.empty());
}

TEST_F (TessaryControls, DraggingAKnob220PixelsUpCoversItsRange)
{
    auto& rate = *knobs.at (1);
    setRaw (processor, "rate", 0.0f);
    ParameterEventLog log (parameter ("rate"));

    const auto down = centreOf (rate);
    // Every event below carries this same press point, so the drag distances are measured from it:
    // 110 of 220 pixels gives 0.5, and 220 gives 1.
    rate.mouseDown (makeMouseEvent (rate, down, down, juce::ModifierKeys::leftButtonModifier, false));
    rate.mouseDrag (makeMouseEvent (rate, down.translated (0.0f, -110.0f), down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_FLOAT_EQ (getRaw (processor, "rate"), 0.5f);
    rate.mouseDrag (makeMouseEvent (rate, down.translated (0.0f, -220.0f), down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ (getRaw (processor, "rate"), 1.0f);
    // Dragging on past the end of the range holds the value at 1.
    rate.mouseDrag (makeMouseEvent (rate, down.translated (0.0f, -400.0f), down, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ (getRaw (processor, "rate"), 1.0f);
    rate.mouseUp (makeMouseEvent (rate, down.translated (0.0f, -400.0f), down, juce::ModifierKeys::leftButtonModifier, true));

    // Reading the front or back of an empty log would be undefined, so the test stops here if
    // fewer than a begin, a value and an end were heard.
    ASSERT_GE (log.events.size(), 3u);
    EXPECT_EQ (log.events.front(), "begin");
    EXPECT_EQ (log.events.back(), "end");
}

TEST_F (TessaryControls, StepsKnobRestsOnlyOnItsFivePositions)
{
    auto& steps = *knobs.at (0);
    setRaw (processor, "steps", 0.0f);

    const auto down = centreOf (steps);
    std::set<double> visited;
    steps.mouseDown (makeMouseEvent (steps, down, down, juce::ModifierKeys::leftButtonModifier, false));

    // Moves one pixel at a time, a little past 220, so that a value between two positions would
    // show up at some point on the way.
    for (int pixels = 0; pixels <= 230; ++pixels)
    {
        steps.mouseDrag (makeMouseEvent (steps, down.translated (0.0f, -static_cast<float> (pixels)), down,
                                         juce::ModifierKeys::leftButtonModifier, true));
        visited.insert (steps.getValue());
        // The knob and the parameter must agree after every pixel, not just at the end of the
        // drag.
        EXPECT_EQ (getRaw (processor, "steps"), static_cast<float> (steps.getValue())) << pixels;
    }

    steps.mouseUp (makeMouseEvent (steps, down, down, juce::ModifierKeys::leftButtonModifier, true));
    // The set drops repeats, so it must hold exactly the five positions: a skipped one would be
    // absent and an in-between value would be an extra entry.
    EXPECT_EQ (visited, (std::set<double> { 0.0, 1.0, 2.0, 3.0, 4.0 }));
}

TEST_F (TessaryControls, DoubleClickOrAltClickReturnsAKnobToItsDefault)
{
    struct Case
    {
        size_t knob;
        const char* id;
        float away;
        float home;
        bool altClick;
    };
    // Each knob index must belong to the parameter beside it. The starting values lie away from
    // the default on both sides, so steps comes back to 2 from 4 as well as from 0.
    const Case cases[] = {
        { 0, "steps", 4.0f, 2.0f, false },
        { 0, "steps", 0.0f, 2.0f, true },
        { 1, "rate", 0.9f, 0.5f, false },
        { 4, "mix", 0.1f, 0.5f, true },
    };

    for (const auto& c : cases)
    {
        auto& knob = *knobs.at (c.knob);
        setRaw (processor, c.id, c.away);
        const auto at = centreOf (knob);

        if (c.altClick)
            click (knob, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
        else
            knob.mouseDoubleClick (makeMouseEvent (knob, at, at, juce::ModifierKeys::leftButtonModifier, false, 2));

        EXPECT_FLOAT_EQ (getRaw (processor, c.id), c.home) << c.id << (c.altClick ? " alt-click" : " double-click");
    }
}
