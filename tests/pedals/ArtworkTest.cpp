// The embedded pictures, looked at: sizes and formats, and the controls where the descriptor
// says they are.

#include "pedals/tessary/TessaryDescriptor.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
// The format is recognised from the data itself. Data that cannot be decoded gives an invalid
// image, which is why the tests assert isValid before measuring.
juce::Image decode (const void* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
}

// Averages and spread over a region, on a scale of 0 to 1. The mean tells lit from dark, while the
// range tells detail from a flat patch of the same mean.
struct RegionStats
{
    float meanBrightness = 0.0f;
    float brightnessRange = 0.0f;
    float meanRed = 0.0f, meanGreen = 0.0f, meanBlue = 0.0f;
};

// Measures the pixels of the area, whose right and bottom edges are excluded. With discOnly it
// keeps only the disc about the centre, with half the width as radius, so the area should be
// square. At least one pixel must be counted, as the sums are divided by the count.
RegionStats statsOf (const juce::Image& image, juce::Rectangle<int> area, bool discOnly = false)
{
    RegionStats s;
    // Started at the opposite ends of the scale, so the first pixel replaces both.
    float lowest = 1.0f, highest = 0.0f;
    int count = 0;
    const auto centre = area.getCentre().toFloat();
    const auto radius = static_cast<float> (area.getWidth()) * 0.5f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // Leaves out the corners of the square, which would mix the surroundings into a round
            // control. In a 40 by 40 area at the origin, pixel (0, 0) is about 28 from the centre
            // and skipped, while (0, 20) is exactly 20 away and kept.
            if (discOnly && juce::Point<float> (static_cast<float> (x), static_cast<float> (y)).getDistanceFrom (centre) > radius)
                continue;
            const auto c = image.getPixelAt (x, y);
            const auto b = c.getPerceivedBrightness();
            s.meanBrightness += b;
            s.meanRed += c.getFloatRed();
            s.meanGreen += c.getFloatGreen();
            s.meanBlue += c.getFloatBlue();
            lowest = std::min (lowest, b);
            highest = std::max (highest, b);
            ++count;
        }

    s.meanBrightness /= static_cast<float> (count);
    s.meanRed /= static_cast<float> (count);
    s.meanGreen /= static_cast<float> (count);
    s.meanBlue /= static_cast<float> (count);
    s.brightnessRange = highest - lowest;
    return s;
}
} // namespace

TEST (Artwork, SkinIsAnOpaqueSquareWithTheControlsWhereTheDescriptorSays)
{
    const auto d = createTessaryDescriptor();
    const auto skin = decode (d.skinImageData, d.skinImageSize);
    ASSERT_TRUE (skin.isValid());
    EXPECT_EQ (skin.getWidth(), 1254);
    EXPECT_EQ (skin.getHeight(), 1254);
    EXPECT_FALSE (skin.hasAlphaChannel());

    // Black outside the pedal.
    for (auto corner : { juce::Point<int> (2, 2), juce::Point<int> (1250, 2), juce::Point<int> (2, 1250), juce::Point<int> (1250, 1250) })
        EXPECT_LT (skin.getPixelAt (corner.x, corner.y).getPerceivedBrightness(), 0.05f);

    // A patch of the top left corner serves as the reference for dark; the controls must be at
    // least 0.1 brighter than it.
    const auto background = statsOf (skin, { 0, 0, 40, 40 });

    for (const auto& knob : d.knobs)
    {
        const auto r = d.knobRadius;
        // The descriptor gives a knob's centre, so the square starts one radius up and to the
        // left. A knob drawn elsewhere would leave a dark or flat disc here.
        const auto square = statsOf (skin, { knob.x - r, knob.y - r, 2 * r, 2 * r }, true);
        EXPECT_GT (square.meanBrightness, background.meanBrightness + 0.1f) << knob.paramId;
        EXPECT_GT (square.brightnessRange, 0.5f) << knob.paramId << ": a knurled knob, not a flat patch";
    }

    const auto& f = d.footSwitches[0];
    const auto led = statsOf (skin, { f.ledX - f.ledLensRadius, f.ledY - f.ledLensRadius, 2 * f.ledLensRadius, 2 * f.ledLensRadius }, true);
    EXPECT_GT (led.meanRed, 0.6f) << "the LED is photographed lit";
    // White or grey light also has much red; the margin over blue shows that the lens is really
    // red.
    EXPECT_GT (led.meanRed, led.meanBlue + 0.3f);

    // The side is one radius, not two, so only the inner half of the switch is measured: a radius
    // of 60 gives a disc of radius 30. Its rim does not count.
    const auto footSwitch = statsOf (skin, { f.x - f.radius / 2, f.y - f.radius / 2, f.radius, f.radius }, true);
    EXPECT_GT (footSwitch.meanBrightness, background.meanBrightness + 0.1f);

    const auto& m = d.modeSwitches[0];
    // Inset by 20 at each side and 30 at top and bottom, so a frame 100 wide leaves 60 columns.
    const auto surround = statsOf (skin, { m.spriteX + 20, m.spriteY + 30, m.frameWidth - 40, m.frameHeight - 60 });
    EXPECT_GT (surround.meanBrightness, background.meanBrightness + 0.1f) << "the lever's surround";
    // The strip to the right of the lever's frame. Lettering covers little of it and hardly moves
    // the mean, so the contrast is tested instead.
    const auto labels = statsOf (skin, { m.spriteX + m.frameWidth, m.y, m.width - m.frameWidth, m.height });
    EXPECT_GT (labels.brightnessRange, 0.5f) << "the position names beside the lever";
}

TEST (Artwork, LeverSpriteHoldsThreeDistinctFrames)
{
    const auto descriptor = createTessaryDescriptor();
    const auto& m = descriptor.modeSwitches[0];
    const auto sprite = decode (m.spriteImageData, m.spriteImageSize);
    ASSERT_TRUE (sprite.isValid());
    EXPECT_EQ (sprite.getWidth(), 100);
    // The frames are stacked downwards: frame k starts at row k * frameHeight.
    EXPECT_EQ (sprite.getHeight(), m.numPositions * m.frameHeight);
    EXPECT_TRUE (sprite.hasAlphaChannel());

    // Where the bat reaches: the topmost and bottommost opaque rows of each frame.
    std::vector<std::pair<int, int>> extents;
    for (int frame = 0; frame < m.numPositions; ++frame)
    {
        // Start values no row can have, so the first opaque pixel replaces both. A frame without
        // one leaves bottom at -1, which the assertion below catches.
        int top = m.frameHeight, bottom = -1;
        for (int y = 0; y < m.frameHeight; ++y)
            for (int x = 0; x < m.frameWidth; ++x)
                if (sprite.getPixelAt (x, frame * m.frameHeight + y).getAlpha() > 200)
                {
                    // Rows are counted from the top of the frame, not of the sprite, so the frames
                    // can be compared. Alpha of 200 or less, as on soft edges, does not count.
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        ASSERT_GE (bottom, 0) << "frame " << frame << " is empty";
        extents.emplace_back (top, bottom);
        EXPECT_EQ (sprite.getPixelAt (0, frame * m.frameHeight).getAlpha(), 0) << "transparent around the lever";
    }

    // y grows downwards, so a smaller top row means the bat reaches higher. Both checks compare
    // with the middle frame.
    EXPECT_LT (extents[0].first, extents[1].first) << "frame 0 is the lever up";
    EXPECT_GT (extents[2].second, extents[1].second) << "frame 2 is the lever down";
}

TEST (Artwork, SyncSpriteHoldsTheToggleOffThenOnAndBlendsIntoTheSkin)
{
    const auto d = createTessaryDescriptor();
    ASSERT_EQ (d.toggleSwitches.size(), 1u);
    const auto& t = d.toggleSwitches[0];
    const auto sprite = decode (t.spriteImageData, t.spriteImageSize);
    const auto skin = decode (d.skinImageData, d.skinImageSize);
    ASSERT_TRUE (sprite.isValid());
    EXPECT_EQ (sprite.getWidth(), t.frameWidth);
    EXPECT_EQ (sprite.getHeight(), 2 * t.frameHeight);
    EXPECT_TRUE (sprite.hasAlphaChannel());

    // The frame lies on bare face of the skin, inside the pedal, and clear of every other control.
    const juce::Rectangle<int> frame (t.spriteX, t.spriteY, t.frameWidth, t.frameHeight);
    // The whole frame must lie within the crop, or part of the toggle would fall outside the
    // pedal.
    EXPECT_TRUE (juce::Rectangle<int> (d.skinCrop.x, d.skinCrop.y, d.skinCrop.width, d.skinCrop.height).contains (frame));
    const auto r = d.knobRadius;
    for (const auto& knob : d.knobs)
        EXPECT_FALSE (frame.intersects (juce::Rectangle<int> (knob.x - r, knob.y - r, 2 * r, 2 * r))) << knob.paramId;
    const auto& m = d.modeSwitches[0];
    EXPECT_FALSE (frame.intersects (juce::Rectangle<int> (m.x, m.y, m.width, m.height)));
    EXPECT_TRUE (frame.contains (juce::Rectangle<int> (t.x, t.y, t.width, t.height)));
    // The lettering beside the lever must exceed this same 0.5, so writing or a control under the
    // frame would show up here.
    EXPECT_LT (statsOf (skin, { frame.getX(), frame.getY(), frame.getWidth(), frame.getHeight() }).brightnessRange, 0.5f) << "bare face under the toggle";

    // Transparent at the border, opaque inside; the two frames differ where the bat stands.
    int differing = 0;
    for (int f = 0; f < 2; ++f)
    {
        // The frame's top left pixel must let the skin through, while its centre must hide it
        // fully.
        EXPECT_EQ (sprite.getPixelAt (0, f * t.frameHeight).getAlpha(), 0) << "frame " << f;
        EXPECT_EQ (sprite.getPixelAt (t.frameWidth / 2, f * t.frameHeight + t.frameHeight / 2).getAlpha(), 255) << "frame " << f;
    }
    // Each pixel of the first frame is compared with the one at the same place in the second. More
    // than 300 must differ, so a few stray pixels do not pass for a moved bat.
    for (int y = 0; y < t.frameHeight; ++y)
        for (int x = 0; x < t.frameWidth; ++x)
            differing += sprite.getPixelAt (x, y) != sprite.getPixelAt (x, t.frameHeight + y) ? 1 : 0;
    EXPECT_GT (differing, 300);
}
