// What the skin's refresh costs: nothing while nothing changes, a repaint of just the LED or the
// lever when their parameter changes, and nothing at all while its window is hidden or minimised.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace
{
namespace fx = skinFixture;

/** The fixture pedal's skin in a window of its own, counting its paints and the areas of the
    repaints it asks for. */
struct CountingSkin : PedalSkinComponent
{
    using PedalSkinComponent::PedalSkinComponent;

    void paint (juce::Graphics& g) override
    {
        ++paints;
        PedalSkinComponent::paint (g);
    }

    int paints = 0;
};

struct SkinRefresh : testing::Test
{
    PedalPluginProcessor processor { fx::makeDescriptor() };
    CountingSkin skin { processor.getDescriptor(), processor.getValueTreeState(), {} };
    std::vector<juce::Rectangle<int>> repainted;

    void SetUp() override
    {
        skin.setSize (fx::crop.width, fx::crop.height);
        putOnDesktop (skin);
        skin.setCachedComponentImage (new RepaintRecorder (repainted));

        // Shown, painted once, and JUCE's timer thread running.
        runMessageLoopFor (300);
        ASSERT_GT (skin.paints, 0);
        skin.paints = 0;
        repainted.clear();
    }

    void TearDown() override { skin.setCachedComponentImage (nullptr); }

    std::vector<juce::Rectangle<int>> knobBounds()
    {
        std::vector<juce::Rectangle<int>> bounds;
        for (auto* knob : childrenOfType<KnobSprite> (skin))
            bounds.push_back (knob->getBounds());
        return bounds;
    }

    /** Sets the window's state as a window manager does when it minimises or restores it: the
        ICCCM state (which JUCE 7 reads) and the hidden flag of the desktop's window state (which
        JUCE 8 reads). */
    void setMinimised (bool minimised)
    {
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        const auto window = reinterpret_cast<Window> (skin.getWindowHandle());
        const auto wmState = XInternAtom (display, "WM_STATE", False);
        const long state[] = { minimised ? IconicState : NormalState, None };
        XChangeProperty (display, window, wmState, wmState, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (state), 2);
        const auto netWmState = XInternAtom (display, "_NET_WM_STATE", False);
        const long hidden[] = { static_cast<long> (XInternAtom (display, "_NET_WM_STATE_HIDDEN", False)) };
        XChangeProperty (display, window, netWmState, XA_ATOM, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (hidden), minimised ? 1 : 0);
        XSync (display, False);
        XCloseDisplay (display);
        ASSERT_EQ (skin.getPeer()->isMinimised(), minimised);
    }
};
} // namespace

// Only repaints the skin asks for count as its work: the X server may ask for paints of its own
// when other windows on the display come and go.
TEST_F (SkinRefresh, AnUnchangedPedalAsksForNoRepaint)
{
    runMessageLoopFor (10 * PedalSkinComponent::refreshIntervalMs);

    EXPECT_TRUE (repainted.empty());
}

// The refresh timer asks for the repaint at its next tick; a loaded machine may run the tick late,
// so the test waits for a change's repaint as long as a slow machine needs, and for a change that
// shows nothing new, three periods.
TEST_F (SkinRefresh, AChangeRepaintsOnlyTheLedOrTheLever)
{
    struct Case
    {
        const char* id;
        float raw;
        bool isLed;
    };
    const Case cases[] = { { "active", 0.0f, true }, { "mode", 2.0f, false }, { "active", 1.0f, true }, { "mode", 0.0f, false }, { "mode", 0.2f, false } }; // 0.2 rounds to the frame shown

    for (const auto& c : cases)
    {
        const auto before = juce::roundToInt (getRaw (processor, "mode"));
        setRaw (processor, c.id, c.raw);
        const auto changed = c.isLed || juce::roundToInt (c.raw) != before;
        if (changed)
            runMessageLoopUntil ([this] { return ! repainted.empty(); }, 5000);
        // Any further repaint the change asks for comes within a period of the first.
        runMessageLoopFor (changed ? PedalSkinComponent::refreshIntervalMs : 3 * PedalSkinComponent::refreshIntervalMs);

        const auto target = c.isLed ? skin.getLedBounds (0) : skin.getLeverRepaintBounds (0);
        EXPECT_EQ (! repainted.empty(), changed) << c.id << " = " << c.raw;

        for (const auto& area : repainted)
        {
            EXPECT_TRUE (target.contains (area)) << c.id << ": " << area.toString();

            for (const auto& knob : knobBounds())
                EXPECT_FALSE (area.intersects (knob)) << c.id << ": " << area.toString();
        }

        // Once painted, the next periods ask for nothing more.
        repainted.clear();
        runMessageLoopFor (3 * PedalSkinComponent::refreshIntervalMs);
        EXPECT_TRUE (repainted.empty()) << c.id << " = " << c.raw;
        repainted.clear();
    }
}

TEST_F (SkinRefresh, TheRepaintedAreasHoldEverythingTheirChangePaints)
{
    struct Case
    {
        const char* id;
        float raw;
        bool isLed;
    };
    const Case cases[] = { { "active", 0.0f, true }, { "mode", 2.0f, false }, { "mode", 1.0f, false } };

    for (const auto& c : cases)
    {
        const auto before = render (skin);
        setRaw (processor, c.id, c.raw);
        const auto after = render (skin);
        const auto area = c.isLed ? skin.getLedBounds (0) : skin.getLeverRepaintBounds (0);

        int changedInside = 0, changedOutside = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                    ++(area.contains (x, y) ? changedInside : changedOutside);

        EXPECT_GT (changedInside, 0) << c.id << " = " << c.raw;
        EXPECT_EQ (changedOutside, 0) << c.id << " = " << c.raw;
    }
}

TEST_F (SkinRefresh, AMinimisedWindowAsksForNoRepaintAndCatchesUpWhenRestored)
{
    setMinimised (true);
    setRaw (processor, "active", 0.0f);
    setRaw (processor, "mode", 2.0f);
    runMessageLoopFor (6 * PedalSkinComponent::refreshIntervalMs);

    EXPECT_TRUE (repainted.empty());

    // Restored, it brings the LED and the lever up to date, unless the X server had the window
    // painted meanwhile for a window of another test passing over it, which did that already.
    const auto exposedMeanwhile = skin.paints > 0;
    setMinimised (false);
    runMessageLoopFor (PedalSkinComponent::refreshIntervalMs + 50);

    if (! exposedMeanwhile)
    {
        EXPECT_TRUE (std::any_of (repainted.begin(), repainted.end(), [this] (auto a) { return a.intersects (skin.getLedBounds (0)); }));
        EXPECT_TRUE (std::any_of (repainted.begin(), repainted.end(), [this] (auto a) { return a.intersects (skin.getLeverFrameBounds (0)); }));
    }

    EXPECT_GT (skin.paints, 0);
}

TEST_F (SkinRefresh, AHiddenSkinAsksForNoRepaintAndShowsThePresentStateAgain)
{
    skin.setVisible (false);
    setRaw (processor, "active", 0.0f);
    runMessageLoopFor (4 * PedalSkinComponent::refreshIntervalMs);
    EXPECT_TRUE (repainted.empty());
    skin.paints = 0;

    // Shown again, it shows the present state.
    skin.setVisible (true);
    runMessageLoopFor (PedalSkinComponent::refreshIntervalMs + 50);
    EXPECT_GT (skin.paints, 0);
    EXPECT_EQ (render (skin).getPixelAt (fx::ledX - fx::crop.x, fx::ledY - fx::crop.y), juce::Colour (fx::ledLensColour));
}
