/*
 * Checks the editor's geometry: the pixel bounds of the controls at two sizes, their stacking
 * order, the size limits and the resize grip. The fixture opens a real editor on a processor and
 * most tests compare its children's integer bounds with fixed values. The last two tests build
 * their own objects, one to vary the descriptor and one to size a skin with no editor around it.
 * The expected sizes follow from the crop: 640 * 1160 / 1115 = 665.8, hence 666.
 */
#include "EditorTestSupport.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "support/TestDescriptors.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// The Tessary skin crop, 1115 x 1160.
constexpr double tessaryAspect = 1115.0 / 1160.0;

// Keeps the order of the components given, so a comparison of two results also compares order. The
// bounds are relative to each component's parent.
std::vector<Rect> boundsOf (const std::vector<juce::Component*>& components)
{
    std::vector<Rect> bounds;
    for (auto* c : components)
        bounds.push_back (c->getBounds());
    return bounds;
}

// Stores each control as a plain Component, so that controls of different types can all go through
// boundsOf.
template <typename ComponentType>
std::vector<juce::Component*> controlsOfType (juce::Component& skin)
{
    std::vector<juce::Component*> found;
    for (auto* c : childrenOfType<ComponentType> (skin))
        found.push_back (c);
    return found;
}

// The order of the members matters: editor and skin are references obtained from open, which needs
// the processor. Destruction runs in reverse, so open goes before the processor it was given.
struct TessaryEditor : testing::Test
{
    PedalPluginProcessor processor { createTessaryDescriptor() };
    OpenEditor open { processor };
    PedalPluginEditor& editor = open.editor();
    PedalSkinComponent& skin = open.skin();
};
} // namespace

TEST_F (TessaryEditor, OpensAt640By666WithItsControlsOnTheSkin)
{
    EXPECT_EQ (editor.getBounds(), Rect (0, 0, 640, 666));
    EXPECT_EQ (skin.getBounds(), editor.getLocalBounds());

    EXPECT_EQ (boundsOf (controlsOfType<KnobSprite> (skin)),
               (std::vector<Rect> { { 60, 80, 65, 65 }, { 173, 80, 65, 65 }, { 288, 80, 65, 65 }, { 402, 80, 65, 65 }, { 517, 80, 65, 65 } }));
    EXPECT_EQ (boundsOf (controlsOfType<FootSwitchArea> (skin)), (std::vector<Rect> { { 280, 422, 79, 79 } }));
    EXPECT_EQ (boundsOf (controlsOfType<ModeSwitchArea> (skin)), (std::vector<Rect> { { 476, 187, 121, 66 } }));
    EXPECT_EQ (skin.getLeverFrameBounds (0), Rect (476, 184, 57, 69));
}

TEST_F (TessaryEditor, ChildrenStackKnobsThenFootSwitchesThenLeversThenTogglesThenLights)
{
    std::vector<std::string> order;
    // A child of any other type becomes "other" and fails the comparison, so adding a kind of
    // control means extending this chain. JUCE keeps children from back to front, so the last one
    // listed is in front.
    for (auto* c : skin.getChildren())
        order.push_back (dynamic_cast<KnobSprite*> (c) != nullptr       ? "knob"
                         : dynamic_cast<FootSwitchArea*> (c) != nullptr ? "footswitch"
                         : dynamic_cast<ModeSwitchArea*> (c) != nullptr ? "lever"
                         : dynamic_cast<ToggleSwitch*> (c) != nullptr   ? "toggle"
                         : dynamic_cast<StepLights*> (c) != nullptr     ? "lights"
                                                                        : "other");

    EXPECT_EQ (order, (std::vector<std::string> { "knob", "knob", "knob", "knob", "knob", "footswitch", "lever", "toggle", "lights" }));

    // The lights sit between the name plate and the LED, and take no clicks.
    EXPECT_EQ (skin.getStepLightsBounds (0), Rect (187, 340, 266, 46));
    // Both start as true, so the check below passes only if the call really clears the first.
    bool takesClicks = true, childrenTakeClicks = true;
    skin.getStepLights (0)->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
}

TEST_F (TessaryEditor, DoublesEverythingAt1280)
{
    editor.setSize (1280, 1332);

    EXPECT_EQ (skin.getBounds(), Rect (0, 0, 1280, 1332));
    const auto knobs = boundsOf (controlsOfType<KnobSprite> (skin));
    ASSERT_EQ (knobs.size(), 5u);
    // Not exactly twice the bounds at 640, where this knob has x 60 and width 65: the doubled
    // layout gives 121 and 131, because rounding happens after scaling, not before.
    EXPECT_EQ (knobs[0], Rect (121, 160, 131, 131));
    for (const auto& k : knobs)
        EXPECT_EQ (k.getWidth(), 131) << k.toString();
    for (const auto& k : knobs)
        EXPECT_EQ (k.getHeight(), 131) << k.toString();
}

TEST_F (TessaryEditor, KeepsTheCropsAspectRatioWithinItsLimits)
{
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 429);
    EXPECT_EQ (constrainer->getMinimumHeight(), 446);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1280);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1332);
    // The ratio is the crop's own, 0.96121, and not that of the rounded opening size, 640 / 666 =
    // 0.96096.
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), tessaryAspect);
    EXPECT_TRUE (editor.isResizable());

    // Requests as a host or the corner grip makes them: some stretch one edge, some both.
    const Rect requests[] = {
        { 0, 0, 900, 666 },
        { 0, 0, 640, 1000 },
        { 0, 0, 1000, 500 },
        { 0, 0, 100, 666 },
        { 0, 0, 5000, 666 },
        { 0, 0, 640, 20 },
        { 0, 0, 300, 300 },
        { 0, 0, 3000, 3000 },
        { 0, 0, 429, 446 },
        { 0, 0, 1280, 1332 },
        { 0, 0, 777, 801 },
        { 0, 0, 641, 667 },
    };

    for (const auto& request : requests)
    {
        // JUCE works out which edges a request moves by comparing it with the current bounds, so
        // each request starts from the opening size and not from the previous result.
        editor.setSize (640, 666);
        editor.setBoundsConstrained (request);

        const auto w = editor.getWidth();
        const auto h = editor.getHeight();
        const auto what = "asked " + request.toString() + ", got " + editor.getBounds().toString();

        // One side is rounded to a whole pixel from the other, so only one of the two differences
        // has to be within half a pixel. For 429 x 446, the width is off by 429 - 428.70 = 0.30.
        EXPECT_TRUE (std::abs (w - h * tessaryAspect) <= 0.5 || std::abs (h - w / tessaryAspect) <= 0.5) << what;
        EXPECT_GE (w, 429) << what;
        EXPECT_LE (w, 1280) << what;
        EXPECT_GE (h, 446) << what;
        EXPECT_LE (h, 1332) << what;
        EXPECT_EQ (skin.getBounds(), editor.getLocalBounds()) << what;
    }
}

TEST_F (TessaryEditor, ShowsTheResizeGripAboveTheSkin)
{
    ASSERT_NE (editor.resizableCorner, nullptr);
    // The last child is in front: the skin fills the whole editor and would cover the grip if it
    // came later.
    EXPECT_EQ (editor.getIndexOfChildComponent (editor.resizableCorner.get()), editor.getNumChildComponents() - 1);
    EXPECT_EQ (editor.resizableCorner->getBounds().getBottomRight(), editor.getLocalBounds().getBottomRight());
    EXPECT_EQ (childrenOfType<PedalSkinComponent> (editor).size(), 1u);
}

TEST (PedalPluginEditorSize, DerivesLimitsFromTheEditorWidthAndTheCrop)
{
    struct Case
    {
        int editorWidth;
        SkinRectangle crop;
        Rect first;
        int minW, minH, maxW, maxH;
    };
    // Each minimum width equals 0.67 of the editor width, rounded: 453 * 0.67 = 303.51 gives 304.
    // The maximum width is twice the editor width. Heights follow from the crop's proportions, as
    // in 214 * 260 / 320 = 173.9, hence 174; the crop's offset plays no part.
    const Case cases[] = {
        // The minimum height follows the already rounded minimum width.
        { 640, { 70, 20, 1115, 1160 }, { 0, 0, 640, 666 }, 429, 446, 1280, 1332 },
        { 320, { 20, 10, 320, 260 }, { 0, 0, 320, 260 }, 214, 174, 640, 520 },
        { 453, { 0, 0, 400, 400 }, { 0, 0, 453, 453 }, 304, 304, 906, 906 },
    };

    for (const auto& c : cases)
    {
        auto descriptor = skinFixture::makeDescriptor();
        descriptor.editorWidth = c.editorWidth;
        descriptor.skinCrop = c.crop;
        PedalPluginProcessor processor (descriptor);
        OpenEditor open (processor);
        auto* constrainer = open.editor().getConstrainer();

        EXPECT_EQ (open.editor().getBounds(), c.first) << c.editorWidth;
        EXPECT_EQ (constrainer->getMinimumWidth(), c.minW) << c.editorWidth;
        EXPECT_EQ (constrainer->getMinimumHeight(), c.minH) << c.editorWidth;
        EXPECT_EQ (constrainer->getMaximumWidth(), c.maxW) << c.editorWidth;
        EXPECT_EQ (constrainer->getMaximumHeight(), c.maxH) << c.editorWidth;
    }
}

TEST (PedalSkinScale, ComesFromTheWidthAlone)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    // Sized directly, without an editor, whose constrainer would hold the aspect ratio and rule
    // out the heights tried below.
    PedalSkinComponent skin (processor.getDescriptor(), processor.getValueTreeState(), {});

    skin.setSize (640, 666);
    const auto knobs = boundsOf (controlsOfType<KnobSprite> (skin));
    const auto areas = boundsOf (controlsOfType<FootSwitchArea> (skin));
    const auto levers = boundsOf (controlsOfType<ModeSwitchArea> (skin));

    for (const auto height : { 300, 900, 2000 })
    {
        // Every height must give the layout of 640 x 666, since the scale stays 640 / 1115. Even
        // at 300, the foot switch keeps its top at 422, below the skin's lower edge, instead of
        // shrinking to fit.
        skin.setSize (640, height);
        EXPECT_EQ (boundsOf (controlsOfType<KnobSprite> (skin)), knobs) << height;
        EXPECT_EQ (boundsOf (controlsOfType<FootSwitchArea> (skin)), areas) << height;
        EXPECT_EQ (boundsOf (controlsOfType<ModeSwitchArea> (skin)), levers) << height;
        EXPECT_EQ (skin.getLeverFrameBounds (0), Rect (476, 184, 57, 69)) << height;
    }
}
