// The physical-pixel cache behind the skin: painted once per size and display scale, copied
// after that, and bypassed where a copy could not land on whole pixels.

#include "framework/graphics/PixelCache.h"

#include <gtest/gtest.h>

namespace
{
/** A component whose paint goes through a cache, counting how often the cache has it painted. */
struct CachedPicture : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        // Both routes through paint share this one painter, so a direct painting and a painting
        // into the cache raise the same count and draw the same picture; only a plain copy leaves
        // the count alone.
        const auto painter = [this] (juce::Graphics& pictureGraphics) {
            ++paints;
            pictureGraphics.fillAll (juce::Colours::darkblue);
            pictureGraphics.setColour (juce::Colours::orange);
            pictureGraphics.fillEllipse (getLocalBounds().toFloat().reduced (3.3f));
        };

        // Bypassing the cache gives a reference picture of the same component, under whatever
        // transform its parents apply.
        if (withoutCache)
            painter (g);
        else
            cache.draw (g, *this, painter);
    }

    // JUCE calls this only when the size really changes, so setting the same size again keeps the
    // cached picture, while a new size throws it away.
    void resized() override { cache.clear(); }

    PixelCache cache;
    int paints = 0;
    bool withoutCache = false;
};

juce::Image snapshot (juce::Component& c, float scale)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, scale);
}

// The drawing below repeats the painter in CachedPicture and has to stay in step with it: another
// colour or inset in just one of them makes the comparison fail.
juce::Image paintedDirectly (juce::Component& c, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                       juce::roundToInt ((float) c.getHeight() * scale), true);
    juce::Graphics g (image);
    // Scaling the context, not a finished image, draws the ellipse's soft edge at the physical
    // resolution. A copy stretched from another size would differ along that edge.
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (juce::Colours::darkblue);
    g.setColour (juce::Colours::orange);
    g.fillEllipse (c.getLocalBounds().toFloat().reduced (3.3f));
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Checking the bounds first keeps the loop below inside both images.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace

TEST (PixelCache, PaintsOncePerSizeAndScaleAndCopiesTheSamePixels)
{
    CachedPicture picture;
    picture.setSize (40, 30);

    struct Step
    {
        int width;
        float scale;
        int paintsAfter;
    };
    // The counts are a running total over all steps. Going back from scale 2 to scale 1 paints
    // again (2 becomes 3), so the cache holds the picture for one scale at a time.
    const Step steps[] = {
        { 40, 1.0f, 1 }, { 40, 1.0f, 1 }, // the second paint is a copy
        { 40, 2.0f, 2 },
        { 40, 2.0f, 2 }, // a new display scale paints at the new pixel size
        { 40, 1.0f, 3 },
        { 52, 1.0f, 4 },
        { 52, 1.0f, 4 }, // resized
        { 52, 1.5f, 5 },
        { 52, 1.5f, 5 }, // 78 x 45 physical pixels: whole, so cached too
    };

    for (const auto& step : steps)
    {
        picture.setSize (step.width, 30);
        const auto image = snapshot (picture, step.scale);
        EXPECT_EQ (picture.paints, step.paintsAfter) << step.width << " @ " << step.scale;
        // The reference is ARGB, so the snapshot is brought to the same format before the pixels
        // are compared.
        EXPECT_TRUE (samePixels (image.convertedToFormat (juce::Image::ARGB), paintedDirectly (picture, step.scale)))
            << step.width << " @ " << step.scale;
    }
}

TEST (PixelCache, PaintsDirectlyWhereACopyWouldFallBetweenPixels)
{
    // The picture sits in a parent so that its position, not just its size, decides whether it
    // lands on whole pixels.
    juce::Component parent;
    parent.setSize (100, 100);
    CachedPicture picture;
    parent.addAndMakeVisible (picture);

    struct Case
    {
        const char* what;
        juce::Rectangle<int> bounds;
        float scale;
        bool cached;
    };
    // At 1.5, the bounds 2, 4, 40, 30 become 3, 6, 60, 45, all whole. A width of 41 becomes 61.5
    // and an x of 3 becomes 4.5, so those are painted directly. At 2 every whole number stays
    // whole.
    const Case cases[] = {
        { "on whole pixels", { 2, 4, 40, 30 }, 1.5f, true },
        { "an odd width at 1.5", { 2, 4, 41, 30 }, 1.5f, false },
        { "an odd position at 1.5", { 3, 4, 40, 30 }, 1.5f, false },
        { "anywhere at 2", { 3, 5, 41, 31 }, 2.0f, true },
    };

    for (const auto& c : cases)
    {
        // Each case has a different size from the one before, so this clears the cache and the
        // first snapshot has to paint. The second then shows whether a copy was kept: one painting
        // if so, two if not.
        picture.setBounds (c.bounds);
        picture.paints = 0;
        parent.createComponentSnapshot (parent.getLocalBounds(), true, c.scale);
        parent.createComponentSnapshot (parent.getLocalBounds(), true, c.scale);
        EXPECT_EQ (picture.paints, c.cached ? 1 : 2) << c.what;
    }
}

TEST (PixelCache, FollowsAZoomedWindowButNotATurnedOne)
{
    // A host zooms a plug-in window by scaling the editor, which paints its children at that scale.
    juce::Component window, editor;
    window.setSize (200, 200);
    window.addAndMakeVisible (editor);
    editor.setSize (100, 100);
    CachedPicture picture;
    editor.addAndMakeVisible (picture);
    picture.setBounds (3, 5, 41, 31);

    struct Case
    {
        const char* what;
        juce::AffineTransform transform;
        bool cached;
    };
    // The picture's odd bounds (3, 5, 41, 31) become 6, 10, 82, 62 at 2 but start at 4.5, 7.5 at
    // 1.5. The mirrored picture keeps whole edges (3 to 44 becomes 56 to 97) and is still painted
    // directly.
    const Case cases[] = {
        { "zoomed by 2", juce::AffineTransform::scale (2.0f), true },
        { "zoomed by 1.5 to an odd position", juce::AffineTransform::scale (1.5f), false },
        { "turned", juce::AffineTransform::rotation (0.3f), false },
        { "mirrored", juce::AffineTransform::scale (-1.0f, 1.0f).translated (100.0f, 0.0f), false },
    };

    for (const auto& c : cases)
    {
        editor.setTransform (c.transform);
        // The reference is taken under the same transform with the cache bypassed. It counts as a
        // painting too, so the count is set back to zero after it.
        picture.withoutCache = true;
        const auto direct = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);

        picture.withoutCache = false;
        picture.paints = 0;
        const auto first = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        const auto second = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        EXPECT_EQ (picture.paints, c.cached ? 1 : 2) << c.what;
        // Both snapshots must match the reference: the first may come from filling the cache, the
        // second from copying it.
        EXPECT_TRUE (samePixels (first, direct)) << c.what;
        EXPECT_TRUE (samePixels (second, direct)) << c.what;
    }
}
