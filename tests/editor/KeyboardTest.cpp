// The pedal from the keyboard, with keys delivered as a window delivers them (to the focused
// control, then up through its parents, Tab moving the focus where no control takes it): the way
// Tab and Shift+Tab go round the controls, what each key does to a control's parameter and what
// the host hears of it, and the focus ring, drawn only while the keyboard is in use.

#include "EditorTestSupport.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace
{
using Events = std::vector<std::string>;

const juce::KeyPress tab (juce::KeyPress::tabKey);
const juce::KeyPress shiftTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);

juce::KeyPress key (int code, juce::ModifierKeys modifiers = {})
{
    return juce::KeyPress (code, modifiers, 0);
}

struct TessaryKeyboard : TessaryControls
{
    void SetUp() override
    {
        // Mapped, and JUCE's timer thread running; then the window gets the keyboard as a host
        // gives it when the user brings the plug-in's window forward.
        runMessageLoopFor (100);
        focusWindow (open.editor());
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &skin) << "the window did not get the keyboard focus";
    }

    bool press (const juce::KeyPress& k) { return pressKey (open.editor(), k); }

    static juce::String focusedTitle()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused != nullptr ? focused->getTitle() : juce::String ("(none)");
    }

    juce::Component& control (const juce::String& id)
    {
        const auto title = parameter (id).getName (64);

        for (auto* c : skin.getChildren())
            if (c->getTitle() == title)
                return *c;

        throw std::runtime_error ("no control for " + id.toStdString());
    }

    /** A left click as the window delivers it: the focus follows the mouse, listeners hear it. */
    void clickThroughWindow (juce::Component& target, juce::Point<float> position)
    {
        auto* peer = open.editor().getPeer();
        const auto inWindow = peer->getComponent().getLocalPoint (&target, position);
        const auto send = [&] (juce::ModifierKeys buttons) {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inWindow, buttons,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };

        send (juce::ModifierKeys::leftButtonModifier);
        send ({});
    }
};
} // namespace

TEST (ReadingOrder, GoesRowByRowFromTheTopAndLeftToRightInEachRow)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        const char* what;
        std::vector<R> areas;
        std::vector<size_t> order;
    };
    const Case cases[] = {
        { "nothing", {}, {} },
        { "one row given right to left", { { 200, 0, 50, 50 }, { 100, 0, 50, 50 }, { 0, 0, 50, 50 } }, { 2, 1, 0 } },
        // Knobs set a pixel apart stay one row, whichever sits lower.
        { "a ragged row", { { 0, 11, 50, 50 }, { 100, 10, 50, 50 }, { 200, 11, 50, 50 }, { 300, 10, 50, 50 } }, { 0, 1, 2, 3 } },
        { "a column", { { 0, 200, 50, 50 }, { 0, 0, 50, 50 }, { 0, 100, 50, 50 } }, { 1, 2, 0 } },
        // A small control whose centre lies within the row's height joins it, by its position across.
        { "a small control within a row", { { 0, 0, 100, 100 }, { 300, 0, 100, 100 }, { 150, 70, 20, 20 } }, { 0, 2, 1 } },
        { "a small control below a row", { { 0, 0, 100, 100 }, { 300, 0, 100, 100 }, { 150, 100, 20, 20 } }, { 0, 1, 2 } },
        // The pedal: five knobs, the lever below the last two, the footswitch at the bottom.
        { "the pedal", { { 175, 159, 114, 114 }, { 371, 159, 114, 114 }, { 572, 160, 114, 114 }, { 771, 160, 114, 114 }, { 971, 159, 114, 114 }, { 558, 755, 138, 138 }, { 900, 345, 210, 115 } }, { 0, 1, 2, 3, 4, 6, 5 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readingOrder (c.areas), c.order) << c.what;
}

TEST_F (TessaryKeyboard, TabGoesRoundTheControlsInReadingOrderAndShiftTabBack)
{
    // The Sync toggle sits left of the lever, on its row.
    const juce::StringArray forwards { "Steps", "Rate", "Depth", "Pattern", "Mix", "Sync", "Mode", "Active", "Steps" };

    for (const auto& title : forwards)
    {
        EXPECT_TRUE (press (tab));
        EXPECT_EQ (focusedTitle(), title);

        // Screen readers hear of it: the focused control is the one accessibility reports.
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        ASSERT_NE (focused->getAccessibilityHandler(), nullptr) << title;
        EXPECT_TRUE (focused->getAccessibilityHandler()->hasFocus (false)) << title;
        EXPECT_EQ (skin.getFocusRingControl(), focused) << title;
    }

    for (const auto* title : { "Active", "Mode", "Sync", "Mix", "Pattern", "Depth", "Rate", "Steps", "Active" })
    {
        EXPECT_TRUE (press (shiftTab));
        EXPECT_EQ (focusedTitle(), title);
    }

    // A screen reader walking the window meets the controls in the same order, then the step
    // lights (read-only, and no stop for Tab).
    juce::StringArray walked;

    for (auto* child : open.editor().getAccessibilityHandler()->getChildren())
        if (child->getTitle().isNotEmpty())
            walked.add (child->getTitle());

    EXPECT_EQ (walked.joinIntoString (", "), "Steps, Rate, Depth, Pattern, Mix, Sync, Mode, Active, Steps");
    EXPECT_EQ (open.editor().getAccessibilityHandler()->getChildren().back()->getRole(), juce::AccessibilityRole::staticText);

    // From the skin (a click on the bare metal), Shift+Tab starts at the end.
    clickThroughWindow (skin, { 20.0f, 600.0f });
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &skin);
    EXPECT_TRUE (press (shiftTab));
    EXPECT_EQ (focusedTitle(), "Active");
}

TEST_F (TessaryKeyboard, EachKeyChangesItsControlAsTheMouseWouldAndTheHostHearsTheSame)
{
    struct Case
    {
        const char* id;
        float from;
        juce::KeyPress key;
        float to;
        Events heard;
    };

    const auto shift = juce::ModifierKeys::shiftModifier;
    const Events none;
    const auto gesture = [] (const char* value) { return Events { "begin", std::string ("value ") + value, "end" }; };

    const Case cases[] = {
        // A continuous knob: hundredths, thousandths with Shift, tenths by the page.
        { "rate", 0.5f, key (juce::KeyPress::upKey), 0.51f, gesture ("0.510") },
        { "rate", 0.5f, key (juce::KeyPress::rightKey), 0.51f, gesture ("0.510") },
        { "rate", 0.5f, key (juce::KeyPress::downKey), 0.49f, gesture ("0.490") },
        { "rate", 0.5f, key (juce::KeyPress::leftKey), 0.49f, gesture ("0.490") },
        { "rate", 0.5f, key (juce::KeyPress::upKey, shift), 0.501f, gesture ("0.501") },
        { "rate", 0.5f, key (juce::KeyPress::leftKey, shift), 0.499f, gesture ("0.499") },
        { "rate", 0.5f, key (juce::KeyPress::pageUpKey), 0.6f, gesture ("0.600") },
        { "rate", 0.5f, key (juce::KeyPress::pageDownKey), 0.4f, gesture ("0.400") },
        { "rate", 0.95f, key (juce::KeyPress::pageUpKey), 1.0f, gesture ("1.000") },
        { "rate", 0.37f, key (juce::KeyPress::homeKey), 0.0f, gesture ("0.000") },
        { "rate", 0.37f, key (juce::KeyPress::endKey), 1.0f, gesture ("1.000") },
        { "rate", 0.2f, key (juce::KeyPress::deleteKey), 0.5f, gesture ("0.500") },
        { "mix", 0.9f, key (juce::KeyPress::backspaceKey), 0.5f, gesture ("0.500") },
        // At an end a key moves nothing and the host hears nothing.
        { "rate", 1.0f, key (juce::KeyPress::upKey), 1.0f, none },
        { "depth", 0.0f, key (juce::KeyPress::homeKey), 0.0f, none },
        // A choice knob: one choice, and at least one by the page.
        { "steps", 2.0f, key (juce::KeyPress::upKey), 3.0f, gesture ("0.750") },
        { "steps", 2.0f, key (juce::KeyPress::rightKey, shift), 3.0f, gesture ("0.750") },
        { "steps", 2.0f, key (juce::KeyPress::downKey), 1.0f, gesture ("0.250") },
        { "steps", 2.0f, key (juce::KeyPress::leftKey), 1.0f, gesture ("0.250") },
        { "steps", 2.0f, key (juce::KeyPress::pageUpKey), 3.0f, gesture ("0.750") },
        { "steps", 2.0f, key (juce::KeyPress::pageDownKey), 1.0f, gesture ("0.250") },
        { "steps", 2.0f, key (juce::KeyPress::homeKey), 0.0f, gesture ("0.000") },
        { "steps", 2.0f, key (juce::KeyPress::endKey), 4.0f, gesture ("1.000") },
        { "steps", 4.0f, key (juce::KeyPress::deleteKey), 2.0f, gesture ("0.500") },
        { "steps", 4.0f, key (juce::KeyPress::upKey), 4.0f, none },
        // The lever: one position a press, up or left towards the top.
        { "mode", 1.0f, key (juce::KeyPress::upKey), 0.0f, gesture ("0.000") },
        { "mode", 1.0f, key (juce::KeyPress::leftKey), 0.0f, gesture ("0.000") },
        { "mode", 1.0f, key (juce::KeyPress::downKey), 2.0f, gesture ("1.000") },
        { "mode", 1.0f, key (juce::KeyPress::rightKey), 2.0f, gesture ("1.000") },
        { "mode", 2.0f, key (juce::KeyPress::homeKey), 0.0f, gesture ("0.000") },
        { "mode", 0.0f, key (juce::KeyPress::endKey), 2.0f, gesture ("1.000") },
        { "mode", 0.0f, key (juce::KeyPress::upKey), 0.0f, none },
        { "mode", 2.0f, key (juce::KeyPress::rightKey), 2.0f, none },
        // The footswitch: a click's plain change, no gesture.
        { "active", 1.0f, key (juce::KeyPress::spaceKey), 0.0f, Events { "value 0.000" } },
        { "active", 0.0f, key (juce::KeyPress::returnKey), 1.0f, Events { "value 1.000" } },
        // The Sync toggle: a click's whole gesture.
        { "sync", 0.0f, key (juce::KeyPress::spaceKey), 1.0f, gesture ("1.000") },
        { "sync", 1.0f, key (juce::KeyPress::returnKey), 0.0f, gesture ("0.000") },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.id) + " from " + juce::String (c.from) + ", " + c.key.getTextDescription();
        setRaw (processor, c.id, c.from);
        control (c.id).grabKeyboardFocus();
        ASSERT_TRUE (control (c.id).hasKeyboardFocus (false)) << what;

        ParameterEventLog log (parameter (c.id));
        EXPECT_TRUE (press (c.key)) << what;
        EXPECT_FLOAT_EQ (getRaw (processor, c.id), c.to) << what;
        EXPECT_EQ (log.events, c.heard) << what;
    }

    // Held down, a key repeats: each press is a gesture of its own.
    auto& rate = *knobs.at (1);
    setRaw (processor, "rate", 0.5f);
    rate.grabKeyboardFocus();
    ParameterEventLog log (parameter ("rate"));

    for (int i = 0; i < 3; ++i)
        press (key (juce::KeyPress::upKey));

    EXPECT_EQ (log.events, (Events { "begin", "value 0.510", "end", "begin", "value 0.520", "end", "begin", "value 0.530", "end" }));
}

TEST_F (TessaryKeyboard, KeysNoControlTakesGoOnToTheHost)
{
    struct Case
    {
        const char* id;
        juce::KeyPress key;
    };
    const auto command = juce::ModifierKeys::commandModifier;
    const auto alt = juce::ModifierKeys::altModifier;
    const Case cases[] = {
        { "rate", key ('a') },
        { "rate", key (juce::KeyPress::spaceKey) },
        { "rate", key (juce::KeyPress::upKey, command) },
        { "steps", key (juce::KeyPress::homeKey, alt) },
        { "mode", key (juce::KeyPress::spaceKey) },
        { "mode", key (juce::KeyPress::downKey, alt) },
        { "active", key (juce::KeyPress::upKey) },
        { "active", key (juce::KeyPress::spaceKey, command) },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.id) + ", " + c.key.getTextDescription();
        control (c.id).grabKeyboardFocus();
        ParameterEventLog log (parameter (c.id));

        EXPECT_FALSE (press (c.key)) << what;
        EXPECT_TRUE (log.events.empty()) << what;
        EXPECT_EQ (skin.getFocusRingControl(), nullptr) << what;
    }
}

TEST_F (TessaryKeyboard, TheRingShowsAfterAKeyAndGoesWithTheMouse)
{
    auto& rate = *knobs.at (1);

    // A click focuses the knob without a ring; its first key brings the ring.
    clickThroughWindow (rate, centreOf (rate));
    EXPECT_TRUE (rate.hasKeyboardFocus (false));
    EXPECT_EQ (skin.getFocusRingControl(), nullptr);
    press (key (juce::KeyPress::upKey));
    EXPECT_EQ (skin.getFocusRingControl(), &rate);

    // A button down anywhere on the pedal takes the ring away; Tab brings it back.
    clickThroughWindow (lever, centreOf (lever));
    EXPECT_TRUE (lever.hasKeyboardFocus (false));
    EXPECT_EQ (skin.getFocusRingControl(), nullptr);
    press (tab);
    EXPECT_EQ (skin.getFocusRingControl(), &footSwitch);

    // The window losing the keyboard hides the ring; getting it back shows it where it was.
    auto* peer = open.editor().getPeer();
    peer->handleFocusLoss();
    EXPECT_EQ (skin.getFocusRingControl(), nullptr);
    peer->handleFocusGain();
    EXPECT_EQ (skin.getFocusRingControl(), &footSwitch);

    // The bare metal takes the focus from the control, and with it the ring.
    clickThroughWindow (skin, { 20.0f, 600.0f });
    EXPECT_EQ (skin.getFocusRingControl(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &skin);
}

TEST_F (TessaryKeyboard, TheRingIsPaintedOnlyWhereItsAreaSaysAndRepaintsOnlyThere)
{
    std::vector<juce::Rectangle<int>> repainted;
    auto& steps = *knobs.at (0);
    auto& rate = *knobs.at (1);

    const auto unfocused = render (skin);
    press (tab);
    ASSERT_EQ (skin.getFocusRingControl(), &steps);

    // What the ring changes lies in its area, and it changes something.
    const auto withRing = render (skin);
    const auto ringArea = skin.getFocusRingBounds (steps);
    int inside = 0, outside = 0;

    for (int y = 0; y < unfocused.getHeight(); ++y)
        for (int x = 0; x < unfocused.getWidth(); ++x)
            if (unfocused.getPixelAt (x, y) != withRing.getPixelAt (x, y))
                ++(ringArea.contains (x, y) ? inside : outside);

    EXPECT_GT (inside, 0);
    EXPECT_EQ (outside, 0);

    // Moving on repaints the ring that goes and the ring that comes, and nothing else.
    skin.setCachedComponentImage (new RepaintRecorder (repainted));
    repainted.clear();
    press (tab);
    skin.setCachedComponentImage (nullptr);

    const auto stepsRing = skin.getFocusRingBounds (steps), rateRing = skin.getFocusRingBounds (rate);
    EXPECT_FALSE (repainted.empty());

    for (const auto& area : repainted)
        EXPECT_TRUE (stepsRing.contains (area) || rateRing.contains (area)) << area.toString();

    const auto covers = [&repainted] (juce::Rectangle<int> target) {
        return std::any_of (repainted.begin(), repainted.end(), [target] (auto a) { return a.contains (target); });
    };
    EXPECT_TRUE (covers (stepsRing));
    EXPECT_TRUE (covers (rateRing));

    // The ring going with the mouse repaints just its own area.
    skin.setCachedComponentImage (new RepaintRecorder (repainted));
    repainted.clear();
    clickThroughWindow (skin, { 20.0f, 600.0f });
    skin.setCachedComponentImage (nullptr);

    EXPECT_EQ (repainted, (std::vector<juce::Rectangle<int>> { rateRing }));
    EXPECT_EQ (skin.getFocusRingControl(), nullptr);
    EXPECT_EQ (render (skin).getPixelAt (rateRing.getX() + 2, rateRing.getCentreY()), unfocused.getPixelAt (rateRing.getX() + 2, rateRing.getCentreY()));
}

TEST_F (TessaryKeyboard, TheRingStandsOutAtEverySizeAndDisplayScale)
{
    auto& editor = open.editor();
    auto& rate = *knobs.at (1);

    for (const auto width : { 429, 640, 1280 })
    {
        for (const auto scale : { 1.0f, 1.5f, 2.0f })
        {
            const auto what = juce::String (width) + " at " + juce::String (scale);
            editor.setBoundsConstrained (editor.getBounds().withWidth (width));
            skin.grabKeyboardFocus();
            const auto without = skin.createComponentSnapshot (skin.getLocalBounds(), true, scale);
            rate.grabKeyboardFocus();
            press (key (juce::KeyPress::endKey)); // a key brings the ring
            ASSERT_EQ (skin.getFocusRingControl(), &rate) << what;
            const auto with = skin.createComponentSnapshot (skin.getLocalBounds(), true, scale);

            // Across the ring on each side of the knob, at least two device pixels change
            // strongly from the metal under them.
            const auto centre = (rate.getBounds().getCentre().toFloat() * scale).roundToInt();
            const auto reach = juce::roundToInt (static_cast<float> (skin.getFocusRingBounds (rate).getWidth()) * 0.5f * scale);
            const juce::Point<int> directions[] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };

            for (const auto d : directions)
            {
                int strong = 0;

                for (int i = juce::roundToInt (static_cast<float> (rate.getWidth()) * 0.5f * scale); i <= reach; ++i)
                {
                    const auto p = centre + d * i;
                    if (colourDistance (with.getPixelAt (p.x, p.y), without.getPixelAt (p.x, p.y)) >= 96)
                        ++strong;
                }

                EXPECT_GE (strong, 2) << what << ", towards " << d.toString();
            }
        }
    }
}
