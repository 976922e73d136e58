/*
 * Opens the pedal's editor or its skin component on a processor and checks what it draws, how it
 * follows the parameters and what remains once it is closed. Changes come in through setRaw, as
 * from a host, or through synthetic mouse events on the child controls. Results are read back from
 * rendered pictures, knob values, raw parameter values or parameter listeners. Tests on the
 * synthetic skin show it at scale 1, so a component position is the skin position minus the crop
 * origin.
 */
#include "EditorTestSupport.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "support/TestDescriptors.h"

#include <gtest/gtest.h>

namespace
{
namespace fx = skinFixture;

/** Notes every repaint request that reaches a component, whatever its source. */
struct RepaintProbe : juce::CachedComponentImage
{
    explicit RepaintProbe (bool& flagToSet) : flag (flagToSet) {}

    // While the probe is installed, a parent painting this component comes here instead, so
    // nothing of it is drawn until the probe is removed.
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        flag = true;
        // JUCE drops a repaint request when this returns false; true lets it travel on to the
        // parent and the window as usual.
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        flag = true;
        return true;
    }
    void releaseResources() override {}

    // Refers to a local variable of the test, which has to outlive the probe.
    bool& flag;
};

// Lists the direct children in their stacking order, so comparing two results also catches
// controls that were created in another order.
std::vector<juce::Rectangle<int>> controlBounds (juce::Component& skin)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (auto* c : skin.getChildren())
        bounds.push_back (c->getBounds());
    return bounds;
}
} // namespace

TEST (PedalEditorLifecycle, ReopeningBuildsTheSameEditorAndLeavesNothingBehind)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    const auto& d = processor.getDescriptor();
    // Counted before the first editor exists, so a window or value bubble left behind shows up as
    // a higher number.
    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();

    std::vector<juce::Rectangle<int>> firstLayout;
    juce::Image firstPicture;

    for (int opening = 0; opening < 3; ++opening)
    {
        {
            // Lives in an inner scope so that the editor is destroyed before the checks on what is
            // left.
            OpenEditor open (processor);
            EXPECT_EQ (processor.getActiveEditor(), &open.editor());

            // A knob shows the value the parameter took while the editor was closed.
            EXPECT_NEAR (childrenOfType<KnobSprite> (open.skin()).at (1)->getValue(), 0.5, 1.0e-6);

            // Drag a knob so that a value bubble and a gesture come and go.
            auto& mix = *childrenOfType<KnobSprite> (open.skin()).at (4);
            const auto at = mix.getLocalBounds().toFloat().getCentre();
            mix.mouseDown (makeMouseEvent (mix, at, at, juce::ModifierKeys::leftButtonModifier, false));
            mix.mouseUp (makeMouseEvent (mix, at, at, juce::ModifierKeys::leftButtonModifier, false));

            const auto layout = controlBounds (open.skin());
            const auto picture = render (open.editor());

            // The first opening supplies the reference; the second and third are compared with it.
            if (opening == 0)
            {
                firstLayout = layout;
                firstPicture = picture;
            }
            else
            {
                EXPECT_EQ (layout, firstLayout) << opening;

                int differing = 0;
                for (int y = 0; y < picture.getHeight(); ++y)
                    for (int x = 0; x < picture.getWidth(); ++x)
                        differing += picture.getPixelAt (x, y) != firstPicture.getPixelAt (x, y) ? 1 : 0;
                EXPECT_EQ (differing, 0) << opening;
            }
        }

        // OpenEditor's destructor reports the closing to the processor, which then forgets its
        // active editor.
        EXPECT_EQ (processor.getActiveEditor(), nullptr) << opening;
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows) << opening;

        // The closed editor's knobs no longer follow, so changing parameters touches nothing of it.
        setRaw (processor, "rate", 0.25f);
        // Ends on 0.5, the value the knob must show at the next opening. For the same reason
        // "active" returns to 1 below: the next picture has to equal the first.
        setRaw (processor, "rate", 0.5f);
        setRaw (processor, "active", 0.0f);
        setRaw (processor, "active", 1.0f);
    }

    // No knob picture or other handle outlives the editor: the cache can let the skin go.
    firstPicture = {};
    // Removes images that nothing but the cache refers to. One still held by a surviving component
    // would stay and be found below.
    juce::ImageCache::releaseUnusedImages();
    // ImageCache::getFromMemory files a decoded image under the address of its encoded bytes, so
    // the same cast of the same pointer gives its key.
    const auto skinKey = static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (d.skinImageData));
    const auto leverKey = static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (d.modeSwitches[0].spriteImageData));
    // Looking up by hash code never loads an image, so a null result means that the entry is gone.
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (skinKey).isNull());
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (leverKey).isNull());
}

TEST (PedalEditorLifecycle, HostAutomationReachesLedAndLeverWithinOneTimerPeriod)
{
    struct Case
    {
        const char* id;
        float raw;
    };
    // Each step changes something, or no repaint would be due: the wait below leaves the mode at
    // 0, then it goes to 2 and back to 0, while "active" goes to 0 and back to 1.
    const Case cases[] = { { "mode", 2.0f }, { "active", 0.0f }, { "mode", 0.0f }, { "active", 1.0f } };

    PedalPluginProcessor processor (fx::makeDescriptor());
    OpenEditor open (processor);
    auto& skin = open.skin();
    const auto frame = skin.getLeverFrameBounds (0);
    // With the fixture's numbers this is (180 - 20, 170 - 10) = (160, 160).
    const juce::Point<int> ledCentre (fx::ledX - fx::crop.x, fx::ledY - fx::crop.y);

    // In a host the message loop runs all along; here JUCE's timer thread starts only
    // when the loop first runs, so let it start and follow a first change before timing anything.
    bool ticked = false;
    skin.setCachedComponentImage (new RepaintProbe (ticked));
    ticked = false;
    setRaw (processor, "mode", 0.0f);
    // Gives up after 200 turns of 10 ms, and stops as soon as a repaint request arrives.
    for (int waited = 0; waited < 2000 && ! ticked; waited += 10)
        runMessageLoopFor (10);
    skin.setCachedComponentImage (nullptr);
    ASSERT_TRUE (ticked);

    for (const auto& c : cases)
    {
        bool repainted = false;
        // The component owns the probe and deletes it when another image or nullptr is set.
        skin.setCachedComponentImage (new RepaintProbe (repainted));
        repainted = false; // installing the probe asks for a repaint of its own

        // The host thread's automation arrives as a plain value change: no control is involved.
        setRaw (processor, c.id, c.raw);
        // The change has to be noticed by a timer tick within these 60 ms.
        runMessageLoopFor (60);
        // Must happen before the flag goes out of scope at the end of this pass, as the probe
        // writes to it.
        skin.setCachedComponentImage (nullptr);

        EXPECT_TRUE (repainted) << c.id << " = " << c.raw;

        const auto picture = render (skin);
        // The raw mode is the index of the sprite frame: mode 2 must show frameColours[2], the
        // blue one.
        const auto mode = juce::roundToInt (getRaw (processor, "mode"));
        EXPECT_EQ (picture.getPixelAt (frame.getCentreX(), frame.getCentreY()), juce::Colour (fx::frameColours[mode])) << c.id;
        // Compares two truths: the dark lens covers the LED exactly when the pedal is off. Lever
        // and LED are both checked after every change, so one control disturbing the other is
        // caught too.
        EXPECT_EQ (picture.getPixelAt (ledCentre.x, ledCentre.y) == juce::Colour (fx::ledLensColour),
                   getRaw (processor, "active") < 0.5f)
            << c.id;
    }
}

TEST (PedalEditorLifecycle, ControlsNamingNoParameterStayUnboundAndDoNothing)
{
    auto d = fx::makeDescriptor();
    for (auto& k : d.knobs)
        k.paramId = "absent";
    d.footSwitches[0].paramId = "absent";
    d.modeSwitches[0].paramId = "absent";
    PedalPluginProcessor processor (d);

    // Nothing may be drawn over the skin for them even with the real parameters in their other state.
    setRaw (processor, "active", 0.0f);

    PedalSkinComponent skin (processor.getDescriptor(), processor.getValueTreeState(), {});
    // The size of the crop, which gives scale 1 and lets the picture be compared with the skin
    // pixel by pixel.
    skin.setSize (320, 260);
    putOnDesktop (skin);

    auto& rate = *childrenOfType<KnobSprite> (skin).at (1);
    // A range of 0 to 10 and a value of 0 are what a JUCE slider starts with; no parameter has
    // replaced them.
    EXPECT_EQ (rate.getMinimum(), 0.0);
    EXPECT_EQ (rate.getMaximum(), 10.0);
    EXPECT_EQ (rate.getValue(), 0.0);
    EXPECT_EQ (rate.getDoubleClickReturnValue(), 0.5);

    const auto picture = render (skin);
    // The square around the LED's glow: it starts at 180 - 40 - 20 = 120 across and 170 - 40 - 10
    // = 120 down, and is 80 pixels wide and high.
    const juce::Rectangle<int> led (fx::ledX - fx::ledRadius - fx::crop.x, fx::ledY - fx::ledRadius - fx::crop.y,
                                    2 * fx::ledRadius, 2 * fx::ledRadius);
    const auto frame = skin.getLeverFrameBounds (0);

    int changed = 0;
    for (const auto& area : { led, frame })
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += picture.getPixelAt (x, y) != fx::skinImage().getPixelAt (x + fx::crop.x, y + fx::crop.y) ? 1 : 0;
    EXPECT_EQ (changed, 0);

    std::vector<std::unique_ptr<ParameterEventLog>> logs;
    // Held by pointer because a log registers its own address as listener, which must not move
    // when the vector grows. Logging starts after the setup, so only the gestures below can fill
    // it.
    for (auto* p : processor.getParameters())
        logs.push_back (std::make_unique<ParameterEventLog> (*p));

    auto& footSwitch = *childrenOfType<FootSwitchArea> (skin).at (0);
    auto& lever = *childrenOfType<ModeSwitchArea> (skin).at (0);
    click (footSwitch, { 25.0f, 25.0f });
    click (lever, { 30.0f, 5.0f });
    const auto at = rate.getLocalBounds().toFloat().getCentre();
    rate.mouseDown (makeMouseEvent (rate, at, at, juce::ModifierKeys::leftButtonModifier, false));
    rate.mouseDrag (makeMouseEvent (rate, at.translated (0.0f, -100.0f), at, juce::ModifierKeys::leftButtonModifier, true));
    rate.mouseUp (makeMouseEvent (rate, at.translated (0.0f, -100.0f), at, juce::ModifierKeys::leftButtonModifier, true));

    // The knob did turn, which proves that the drag reached it and that the empty logs mean
    // something.
    EXPECT_GT (rate.getValue(), 0.0);
    for (const auto& log : logs)
        EXPECT_TRUE (log->events.empty());
}

TEST (PedalEditorLifecycle, PrefixIsPutInFrontOfEveryControlsParameterId)
{
    auto d = fx::makeDescriptor();
    // Only the parameters get the prefix. The controls keep "rate", "mode" and "active", so they
    // find their parameters only if the skin component adds "left." itself.
    for (auto& p : d.parameters)
        p.id = "left." + p.id;
    d.bypassParamId = "left.active";
    PedalPluginProcessor processor (d);
    PedalSkinComponent skin (processor.getDescriptor(), processor.getValueTreeState(), "left.");
    skin.setSize (320, 260);
    putOnDesktop (skin);

    // Five pixels above the bottom of the 90 pixel high lever area, which must select the last
    // position, 2.
    click (*childrenOfType<ModeSwitchArea> (skin).at (0), { 30.0f, 85.0f });
    click (*childrenOfType<FootSwitchArea> (skin).at (0), { 25.0f, 25.0f });
    setRaw (processor, "left.rate", 0.75f);

    EXPECT_EQ (getRaw (processor, "left.mode"), 2.0f);
    EXPECT_EQ (getRaw (processor, "left.active"), 0.0f);
    EXPECT_NEAR (childrenOfType<KnobSprite> (skin).at (1)->getValue(), 0.75, 1.0e-6);
}
