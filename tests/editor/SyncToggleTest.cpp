// The sync toggle on the pedal: a click flips Sync in one gesture, the picture follows the
// parameter within one timer tick whatever changed it and touches nothing outside its own
// rectangle, and assistive technology sees a checkable toggle titled "Sync".

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Events = std::vector<std::string>;

struct SyncToggle : TessaryControls
{
    ToggleSwitch& toggle = *childrenOfType<ToggleSwitch> (skin).at (0);
};

/** Pixels that differ between two pictures, and the rectangle they lie in. */
std::pair<int, juce::Rectangle<int>> differences (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    juce::Rectangle<int> where;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) != 0)
            {
                ++count;
                where = where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : where.getUnion ({ x, y, 1, 1 });
            }
    return { count, where };
}
} // namespace

TEST_F (SyncToggle, SitsOppositeTheLeverAndAClickFlipsSyncInOneGesture)
{
    // At width 640 the toggle mirrors the lever's frame across the pedal's centre line.
    EXPECT_EQ (toggle.getBounds(), skin.getToggleBounds (0));
    EXPECT_NEAR (toggle.getBounds().getCentreX() + skin.getLeverFrameBounds (0).getCentreX(), skin.getWidth(), 40);

    ParameterEventLog log (parameter ("sync"));
    click (toggle, centreOf (toggle));
    EXPECT_EQ (getRaw (processor, "sync"), 1.0f);
    click (toggle, centreOf (toggle));
    EXPECT_EQ (getRaw (processor, "sync"), 0.0f);
    EXPECT_EQ (log.events, (Events { "begin", "value 1.000", "end", "begin", "value 0.000", "end" }));

    // A release dragged off the toggle does nothing.
    pressAndRelease (toggle, centreOf (toggle), centreOf (toggle) + juce::Point<float> (200.0f, 0.0f));
    EXPECT_EQ (getRaw (processor, "sync"), 0.0f);
}

TEST_F (SyncToggle, PictureFollowsTheParameterWithinOneTickAndOnlyInsideItsRectangle)
{
    // How often the toggle asks to be repainted (as a whole) at the skin's next timer tick.
    const auto repaintsAtNextTick = [this] {
        std::vector<juce::Rectangle<int>> areas;
        toggle.setCachedComponentImage (new RepaintRecorder (areas));
        areas.clear(); // setting the recorder repaints
        skin.timerCallback();
        toggle.setCachedComponentImage (nullptr);
        return areas.size();
    };

    const auto off = render (open.editor());
    EXPECT_EQ (toggle.getFrame(), 0);
    EXPECT_EQ (repaintsAtNextTick(), 0u);

    // Set as a host or automation would: the next tick repaints the toggle.
    setRaw (processor, "sync", 1.0f);
    EXPECT_EQ (repaintsAtNextTick(), 1u);

    const auto on = render (open.editor());
    EXPECT_EQ (toggle.getFrame(), 1);
    const auto [count, where] = differences (off, on);
    EXPECT_GT (count, 200);
    EXPECT_TRUE (toggle.getBounds().contains (where)) << where.toString();

    // Shown as it is: no repaint at the next tick.
    EXPECT_EQ (repaintsAtNextTick(), 0u);
}

TEST_F (SyncToggle, IsACheckableToggleTitledSyncThatFlipsItAsAClickDoes)
{
    auto* handler = toggle.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_EQ (handler->getTitle(), "Sync");
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
    EXPECT_FALSE (handler->getCurrentState().isChecked());

    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_EQ (getRaw (processor, "sync"), 1.0f);
    EXPECT_TRUE (handler->getCurrentState().isChecked());

    ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (getRaw (processor, "sync"), 0.0f);
    EXPECT_FALSE (handler->getCurrentState().isChecked());
}
