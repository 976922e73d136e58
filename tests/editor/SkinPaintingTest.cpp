/*
 * Renders a pedal's skin component into an image and compares its pixels with the skin picture, to
 * pin down what the LED, lever and knobs may change and what must stay photograph. Most tests take
 * the fixture descriptor, alter it if needed, build a FixtureSkin from it, set a raw parameter
 * value and render. Descriptor changes have to come before the fixture is built, while parameter
 * values are set after it and before the render. Further tests feed in picture data that does not
 * decode, and the last one repeats the LED check on the Tessary pedal at its editor's size.
 */
#include "EditorTestSupport.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace fx = skinFixture;

// At scale 1 a skin pixel (x, y) lands on component pixel (x - 20, y - 10).
juce::Colour skinUnder (int componentX, int componentY)
{
    // Adds the crop's origin back, so component pixel (10, 5) reads skin pixel (30, 15). This
    // holds only while the component has exactly the crop's size, so a test that resizes the skin
    // has to look up its pixels itself.
    return fx::skinImage().getPixelAt (componentX + fx::crop.x, componentY + fx::crop.y);
}

constexpr int ledCentreX = fx::ledX - fx::crop.x; // 160
constexpr int ledCentreY = fx::ledY - fx::crop.y; // 160
// The lever picture's rectangle in component coordinates, found by the same crop shift as the LED
// centre.
const juce::Rectangle<int> leverFrame { fx::spriteX - fx::crop.x, fx::spriteY - fx::crop.y, fx::frameWidth, fx::frameHeight };

/** A skin component on the fixture pedal, 320 pixels wide: one skin pixel per component pixel. */
struct FixtureSkin
{
    // Takes the descriptor by value, so a test can alter its own copy first and one case cannot
    // leak into the next.
    explicit FixtureSkin (PedalDescriptor d = fx::makeDescriptor())
        : processor (std::move (d))
    {
        // The crop's own size gives scale 1, which skinUnder and the LED and lever constants rely
        // on.
        skin.setSize (fx::crop.width, fx::crop.height);
        putOnDesktop (skin);
    }

    // Must stay declared before the skin: members are built in order, and the skin's initialiser
    // uses this processor's descriptor and parameter state. Destruction runs the other way, so the
    // skin goes first.
    PedalPluginProcessor processor;
    PedalSkinComponent skin { processor.getDescriptor(), processor.getValueTreeState(), {} };
};

/** Counts the pixels of `area` that differ from the skin underneath by more than `tolerance`. */
int pixelsOffTheSkin (const juce::Image& image, juce::Rectangle<int> area, int tolerance = 0)
{
    // The comparison is strict, so a tolerance of 0 counts every pixel that is not identical.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), skinUnder (x, y)) > tolerance)
                ++count;
    return count;
}

/** The pixel whose centre lies `distance` pixels right of the LED centre (0.5 below the axis). */
juce::Colour ledPixel (const juce::Image& image, float distance)
{
    // For distance 20.5 the floor gives column 160 + 20 = 180, whose centre is at 180.5. A whole
    // distance such as 30 reads the column starting there, so its centre lies half a pixel further
    // out.
    return image.getPixelAt (ledCentreX + static_cast<int> (std::floor (distance)), ledCentreY);
}
} // namespace

TEST (SkinPainting, ShowsTheCropOfTheSkinOverBlack)
{
    FixtureSkin f;
    const auto image = render (f.skin);

    // Everything but the knobs, the LED and the lever is the photograph, pixel for pixel.
    EXPECT_EQ (pixelsOffTheSkin (image, { 0, 0, 320, 20 }), 0);
    // This block starts below the knobs' row and ends at x = 120, exactly where the 40 pixel glow
    // around x = 160 could begin.
    EXPECT_EQ (pixelsOffTheSkin (image, { 0, 90, 120, 170 }), 0);
    EXPECT_EQ (pixelsOffTheSkin (image, { 300, 0, 20, 260 }), 0);
}

TEST (SkinPainting, StretchesTheSkinToAnyHeightButKeepsTheLedWhereTheWidthPutsIt)
{
    FixtureSkin f;
    // The lens is painted only while the switch is off, so without this there would be no LED to
    // locate.
    setRaw (f.processor, "active", 0.0f);
    // Twice the crop's height of 260. Row 501 then falls at 250.5 in the crop, hence skin row 250
    // + 10 = 260 below, and the tolerance of 8 leaves room for blending between rows. An LED that
    // stretched along would sit at row 320 instead of 160.
    f.skin.setSize (320, 520);
    const auto image = render (f.skin);

    // Skin row y shows at component row 2y; the LED stays at its width-based centre.
    EXPECT_LE (colourDistance (image.getPixelAt (10, 501), fx::skinImage().getPixelAt (30, 260)), 8);
    EXPECT_EQ (ledPixel (image, 0.0f), juce::Colour (fx::ledLensColour));
}

TEST (SkinPainting, LedShowsTheSkinWhileOnAndTheUnlitOverlayWhileOff)
{
    // What a probe should find: the untouched photograph, or one of the three parts of the unlit
    // overlay.
    enum class Expect
    {
        skin,
        lens,
        ring,
        glow
    };
    struct Probe
    {
        float distance;
        Expect expect;
    };
    struct Case
    {
        const char* what;
        juce::String paramId; // the footswitch's parameter
        float raw;            // its value
        juce::uint32 lensColour;
        // The ring has to straddle this radius. For 20 it spans about 18.8 to 21.2, so 20.5 hits
        // the ring and 23.5 the glow. For the fallback of 23.2 it spans about 21.8 to 24.6, so
        // 20.5 is still lens and 23.5 is ring.
        int lensRadius;
        std::vector<Probe> probes;
    };

    // Glow radius 40 (solid to 26), lens radius 20 with a 2.4 pixel ring, or 0.58 x 40 = 23.2
    // with a 2.78 pixel ring.
    const Case cases[] = {
        { "on", "active", 1.0f, fx::ledLensColour, 20, { { 0, Expect::skin }, { 20.5f, Expect::skin }, { 30, Expect::skin } } },
        { "exactly half-way counts as on", "mix", 0.5f, fx::ledLensColour, 20, { { 0, Expect::skin }, { 20.5f, Expect::skin }, { 30, Expect::skin } } },
        { "just below half-way is off", "mix", 0.499f, fx::ledLensColour, 20, { { 0, Expect::lens }, { 20.5f, Expect::ring }, { 23.5f, Expect::glow }, { 41, Expect::skin } } },
        { "off", "active", 0.0f, fx::ledLensColour, 20, { { 0, Expect::lens }, { 10, Expect::lens }, { 20.5f, Expect::ring }, { 23.5f, Expect::glow }, { 25.5f, Expect::glow }, { 41, Expect::skin }, { 60, Expect::skin } } },
        { "transparent lens: glow alone", "active", 0.0f, 0x003a2206, 20, { { 0, Expect::glow }, { 20.5f, Expect::glow }, { 23.5f, Expect::glow }, { 41, Expect::skin } } },
        { "no lens radius: 0.58 of the glow", "active", 0.0f, fx::ledLensColour, 0, { { 0, Expect::lens }, { 20.5f, Expect::lens }, { 22.5f, Expect::ring }, { 23.5f, Expect::ring }, { 25.5f, Expect::glow } } },
        { "negative lens radius: 0.58 of the glow", "active", 0.0f, fx::ledLensColour, -3, { { 20.5f, Expect::lens }, { 23.5f, Expect::ring } } },
    };

    // The ring is the lens colour darkened: 0x3a, 0x22, 0x06 times 0.625, truncated.
    const juce::Colour ringColour (0xff241503);

    for (const auto& c : cases)
    {
        auto d = fx::makeDescriptor();
        // Pointing the footswitch at "mix" in some cases lets the LED be tried just either side of
        // half-way.
        d.footSwitches[0].paramId = c.paramId;
        d.footSwitches[0].ledLensColour = c.lensColour;
        d.footSwitches[0].ledLensRadius = c.lensRadius;
        FixtureSkin f (d);
        setRaw (f.processor, c.paramId, c.raw);
        // Confirms that the value arrived unrounded: if 0.499 were snapped to 0.5, the case would
        // test the wrong side of the threshold.
        ASSERT_NEAR (getRaw (f.processor, c.paramId), c.raw, 1.0e-6f) << c.what;

        const auto image = render (f.skin);

        for (const auto& probe : c.probes)
        {
            // The same column that ledPixel reads, so the skin colour compared below comes from
            // the same spot.
            const auto x = ledCentreX + static_cast<int> (std::floor (probe.distance));
            const auto actual = ledPixel (image, probe.distance);
            const auto what = juce::String (c.what) + " at " + juce::String (probe.distance);

            switch (probe.expect)
            {
                // Exact, because a lit LED, and any place beyond the glow, must have nothing
                // painted over it.
                case Expect::skin: EXPECT_EQ (actual, skinUnder (x, ledCentreY)) << what; break;
                // Compares with the fixture's lens colour, not the case's, so a case with another
                // lens colour can't use this expectation.
                case Expect::lens: EXPECT_LE (colourDistance (actual, juce::Colour (fx::ledLensColour)), 1) << what; break;
                case Expect::ring: EXPECT_LE (colourDistance (actual, ringColour), 2) << what; break;
                case Expect::glow: EXPECT_LE (colourDistance (actual, juce::Colour (fx::ledGlowColour)), 2) << what; break;
            }
        }
    }
}

TEST (SkinPainting, LeverShowsTheFrameOfTheRoundedClampedPosition)
{
    struct Case
    {
        // May lie outside the positions 0 to 2. For example, 2.6 rounds to 3 and is held at the
        // last frame, 2, while -1 is held at 0.
        float raw;
        int frame;
    };
    const Case cases[] = {
        { 0.0f, 0 },
        { 1.0f, 1 },
        { 2.0f, 2 },
        { -1.0f, 0 },
        { -0.4f, 0 },
        { 7.0f, 2 },
        { 2.6f, 2 },
        // Ties go to the even position.
        { 0.5f, 0 },
        { 1.5f, 2 },
        { 1.4f, 1 },
    };

    // One fixture serves all cases, since each overwrites the raw value before it renders.
    FixtureSkin f;

    for (const auto& c : cases)
    {
        // The raw value as the audio thread and a restored state may leave it.
        f.processor.getValueTreeState().getRawParameterValue ("mode")->store (c.raw);
        const auto image = render (f.skin);
        // Each frame is a single flat colour, so one wrong pixel in the rectangle reveals a wrong
        // or misplaced frame.
        const juce::Colour expected (fx::frameColours[c.frame]);

        int off = 0;
        for (int y = leverFrame.getY(); y < leverFrame.getBottom(); ++y)
            for (int x = leverFrame.getX(); x < leverFrame.getRight(); ++x)
                off += image.getPixelAt (x, y) != expected ? 1 : 0;

        EXPECT_EQ (off, 0) << c.raw;
        // The rows just above and below the frame and the column to its right must still be skin,
        // which catches a picture drawn too large or a neighbouring frame showing at the edge.
        EXPECT_EQ (pixelsOffTheSkin (image, leverFrame.withY (leverFrame.getY() - 1).withHeight (1)), 0) << c.raw;
        EXPECT_EQ (pixelsOffTheSkin (image, leverFrame.withY (leverFrame.getBottom()).withHeight (1)), 0) << c.raw;
        EXPECT_EQ (pixelsOffTheSkin (image, leverFrame.withX (leverFrame.getRight()).withWidth (1)), 0) << c.raw;
    }
}

TEST (SkinPainting, TranslucentLensDoesNotFadeTheLever)
{
    auto d = fx::makeDescriptor();
    // Alpha 0x40 is about a quarter. JUCE draws images with the opacity of the current colour, so
    // a lens colour left set would blend the lever with the skin.
    d.footSwitches[0].ledLensColour = 0x403a2206;
    FixtureSkin f (d);
    // Off, so that the translucent lens really is painted in this render.
    setRaw (f.processor, "active", 0.0f);
    setRaw (f.processor, "mode", 2.0f);

    const auto image = render (f.skin);

    EXPECT_EQ (image.getPixelAt (leverFrame.getCentreX(), leverFrame.getCentreY()), juce::Colour (fx::frameColours[2]));
}

TEST (SkinPainting, KnobAtMidRangeIsExactlyThePhotograph)
{
    FixtureSkin f;
    // Mid-range is the upright position: the rate knob runs from -150 to 150 degrees, so 0.5 gives
    // 0. With any other default the comparison below would fail for the wrong reason.
    ASSERT_EQ (getRaw (f.processor, "rate"), 0.5f);
    const auto image = render (f.skin);

    // Inside its circle the knob repeats the photograph pixel for pixel; on the anti-aliased rim
    // the renderer's blend of the copy with itself may lose one level.
    const auto centreX = static_cast<float> (fx::rateX - fx::crop.x);
    const auto centreY = static_cast<float> (fx::rateY - fx::crop.y);
    const auto r = static_cast<float> (fx::knobRadius);
    int inside = 0, rim = 0;

    for (int y = 20; y < 80; ++y)
    {
        for (int x = 110; x < 170; ++x)
        {
            // The added half measures from the pixel's centre rather than its corner.
            const auto distance = std::hypot (static_cast<float> (x) + 0.5f - centreX, static_cast<float> (y) + 0.5f - centreY);
            const auto off = colourDistance (image.getPixelAt (x, y), skinUnder (x, y));

            // Everything from one pixel inside the edge outwards, including the corners of the
            // square, gets the looser limit of one level.
            if (distance < r - 1.0f)
                inside += off > 0 ? 1 : 0;
            else
                rim += off > 1 ? 1 : 0;
        }
    }

    EXPECT_EQ (inside, 0);
    EXPECT_EQ (rim, 0);
}

TEST (SkinPainting, KnobPictureTurnsWithItsParameter)
{
    struct Case
    {
        const char* paramId;
        float raw;
        // Clockwise from upright. "rate" turns -150 + 300 x raw, so 0.25 gives -75; "steps" starts
        // at -41 and adds 24 for each position, so position 3 gives 31.
        float degrees;
    };
    const Case cases[] = {
        { "rate", 0.0f, -150.0f },
        { "rate", 1.0f, 150.0f },
        { "rate", 0.25f, -75.0f },
        { "steps", 0.0f, -41.0f },
        { "steps", 1.0f, -17.0f },
        { "steps", 2.0f, 7.0f },
        { "steps", 3.0f, 31.0f },
        { "steps", 4.0f, 55.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh fixture for each case leaves the other parameters at their defaults.
        FixtureSkin f;
        setRaw (f.processor, c.paramId, c.raw);
        const auto image = render (f.skin);

        const auto isSteps = juce::String (c.paramId) == "steps";
        const auto centreX = static_cast<float> ((isSteps ? fx::stepsX : fx::rateX) - fx::crop.x);
        const auto centreY = static_cast<float> ((isSteps ? fx::stepsY : fx::rateY) - fx::crop.y);
        const auto angle = juce::degreesToRadians (c.degrees);
        const auto r = static_cast<float> (fx::knobRadius);

        int wrong = 0;
        int outsideChanged = 0;

        for (int y = juce::roundToInt (centreY - r); y < juce::roundToInt (centreY + r); ++y)
        {
            for (int x = juce::roundToInt (centreX - r); x < juce::roundToInt (centreX + r); ++x)
            {
                const auto dx = static_cast<float> (x) + 0.5f - centreX;
                const auto dy = static_cast<float> (y) + 0.5f - centreY;
                const auto distance = std::hypot (dx, dy);

                // The band from r - 3 to r + 1 is left unchecked, because anti-aliasing there
                // mixes the turned picture with the skin.
                if (distance <= r - 3.0f)
                {
                    // Turned clockwise by `angle` on screen: look the pixel up in the upright picture.
                    const auto u = r + dx * std::cos (angle) + dy * std::sin (angle) - 0.5f;
                    // This is the inverse turn. With r = 30 and a quarter turn clockwise, a pixel
                    // 10 right of the centre gives u = 29.5 and v = 19.5, a point 10 above the
                    // centre of the upright picture. The final 0.5 converts from pixel centres
                    // back to pixel indices.
                    const auto v = r - dx * std::sin (angle) + dy * std::cos (angle) - 0.5f;
                    // Turning by such angles samples between pixels, hence the small tolerance.
                    wrong += colourDistance (image.getPixelAt (x, y), fx::knobPictureColour (u, v)) > 3 ? 1 : 0;
                }
                else if (distance >= r + 1.0f)
                {
                    // Only the corners of the knob's square reach this far out. They must stay
                    // still, or the photograph around the knob would turn with it.
                    outsideChanged += image.getPixelAt (x, y) != skinUnder (x, y) ? 1 : 0;
                }
            }
        }

        EXPECT_EQ (wrong, 0) << c.paramId << " at " << c.raw;
        EXPECT_EQ (outsideChanged, 0) << c.paramId << " at " << c.raw;
    }
}

namespace
{
/** What a skin that did not decode must still do: black, with every control placed and bound. */
void expectBlackSkinWithWorkingControls (FixtureSkin& f)
{
    // The render comes first because the clicks below change the lever and the LED. At this point
    // "active" is still on, so no lens or glow breaks the black.
    const auto image = render (f.skin);

    int notBlack = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! leverFrame.contains (x, y))
                notBlack += image.getPixelAt (x, y) != juce::Colours::black ? 1 : 0;
    EXPECT_EQ (notBlack, 0);
    EXPECT_EQ (image.getPixelAt (leverFrame.getCentreX(), leverFrame.getCentreY()), juce::Colour (fx::frameColours[1]));

    const auto knobs = childrenOfType<KnobSprite> (f.skin);
    // The size is asserted before indexing. A failed ASSERT leaves only this helper, and the
    // calling test carries on.
    ASSERT_EQ (knobs.size(), 2u);
    EXPECT_EQ (knobs[1]->getBounds(), juce::Rectangle<int> (110, 20, 60, 60));
    EXPECT_EQ (knobs[1]->getMaximum(), 1.0);
    // Checks the binding from parameter to knob; the clicks below check the way from control to
    // parameter.
    setRaw (f.processor, "rate", 0.8f);
    EXPECT_NEAR (knobs[1]->getValue(), 0.8, 1.0e-6);

    const auto areas = childrenOfType<FootSwitchArea> (f.skin);
    ASSERT_EQ (areas.size(), 1u);
    EXPECT_EQ (areas[0]->getBounds(), juce::Rectangle<int> (135, 195, 50, 50));
    // Click positions are relative to the area, so this is the middle of the 50 x 50 square. The
    // switch starts on, and one click turns it off.
    click (*areas[0], { 25.0f, 25.0f });
    EXPECT_EQ (getRaw (f.processor, "active"), 0.0f);

    const auto levers = childrenOfType<ModeSwitchArea> (f.skin);
    ASSERT_EQ (levers.size(), 1u);
    EXPECT_EQ (levers[0]->getBounds(), juce::Rectangle<int> (230, 110, 60, 90));
    // Near the bottom of the 90 pixel high area, which selects the last position.
    click (*levers[0], { 30.0f, 85.0f });
    EXPECT_EQ (getRaw (f.processor, "mode"), 2.0f);
}
} // namespace

TEST (SkinPainting, UndecodableSkinShowsBlackWithEveryControlInPlaceAndBound)
{
    for (const auto* png : { &fx::notAPicture(), &fx::corruptPng(), &fx::truncatedPng() })
    {
        auto d = fx::makeDescriptor();
        // Only a pointer and a size are assigned here, so the data block has to outlive the
        // fixture built from this descriptor.
        d.skinImageData = png->getData();
        d.skinImageSize = static_cast<int> (png->getSize());
        FixtureSkin f (d);
        expectBlackSkinWithWorkingControls (f);
    }
}

TEST (SkinPainting, UndecodableLeverIsNotDrawnButStillChooses)
{
    auto d = fx::makeDescriptor();
    d.modeSwitches[0].spriteImageData = fx::corruptPng().getData();
    d.modeSwitches[0].spriteImageSize = static_cast<int> (fx::corruptPng().getSize());
    FixtureSkin f (d);

    const auto levers = childrenOfType<ModeSwitchArea> (f.skin);
    ASSERT_EQ (levers.size(), 1u);
    // Near the top of the area, which selects position 0 even though no lever is visible there.
    click (*levers[0], { 30.0f, 5.0f });
    EXPECT_EQ (getRaw (f.processor, "mode"), 0.0f);

    EXPECT_EQ (pixelsOffTheSkin (render (f.skin), leverFrame), 0);
}

TEST (TessarySkinPainting, LedOffShowsTheLensAndGlowAndOnShowsThePhotograph)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    OpenEditor open (processor);

    // LED centre at 640 wide: (556, 717) x 640 / 1115 = (319.14, 411.55); lens radius 8.04,
    // solid glow out to 16.4.
    const juce::Point<int> centre (319, 411);
    // The centre of this pixel is about 12.4 right of the LED's centre: beyond the lens at 8.04
    // and well inside the solid glow.
    const juce::Point<int> inGlow (331, 411);

    juce::Image photograph (juce::Image::ARGB, 640, 666, true);
    {
        juce::Graphics g (photograph);
        // The quality has to match what the skin itself uses, since the scaled photograph is
        // compared for exact equality below.
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto& d = processor.getDescriptor();
        g.drawImage (juce::ImageCache::getFromMemory (d.skinImageData, d.skinImageSize),
                     0, 0, 640, 666, d.skinCrop.x, d.skinCrop.y, d.skinCrop.width, d.skinCrop.height);
    }

    const auto on = render (open.editor());
    // The picture before this line relies on the switch being on by default.
    setRaw (processor, "active", 0.0f);
    const auto off = render (open.editor());

    // The step lights above the LED are their own picture (see the pictures' tests).
    const auto lights = open.skin().getStepLightsBounds (0);
    for (int y = 411 - 30; y <= 411 + 30; ++y)
        for (int x = 319 - 30; x <= 319 + 30; ++x)
            if (! lights.contains (x, y))
            {
                // ASSERT stops at the first mismatch; EXPECT could report thousands of them from
                // this 61 x 61 square.
                ASSERT_EQ (on.getPixelAt (x, y), photograph.getPixelAt (x, y)) << x << ", " << y;
            }

    EXPECT_EQ (off.getPixelAt (centre.x, centre.y), juce::Colour (0xff3a2206));
    EXPECT_LE (colourDistance (off.getPixelAt (inGlow.x, inGlow.y), juce::Colour (0xff2a1a0a)), 2);
    // With the fixture's proportions, solid to 26 of 40, a glow solid to 16.4 ends near 25, so 30
    // pixels down is photograph again.
    EXPECT_EQ (off.getPixelAt (319, 411 + 30), photograph.getPixelAt (319, 411 + 30));
}
