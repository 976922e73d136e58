#include "framework/graphics/PixelCache.h"

#include <cmath>

namespace
{
/** Whether the component's edges fall on whole physical pixels of its window at this scale, so
    that a picture of it at physical size can be copied without resampling. */
bool liesOnWholePixels (const juce::Component& component, float scale)
{
    juce::Point<int> position;

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (c->isTransformed())
            return false;

        // A window's own position is on the screen, not inside what it paints.
        if (c->getParentComponent() != nullptr)
            position += c->getPosition();
    }

    const auto onPixel = [scale] (int logical)
    {
        const auto physical = static_cast<float> (logical) * scale;
        return physical == std::round (physical);
    };

    return onPixel (position.x) && onPixel (position.y)
           && onPixel (component.getWidth()) && onPixel (component.getHeight())
           && (1.0f / scale) * scale == 1.0f;
}
} // namespace

void PixelCache::draw (juce::Graphics& g, const juce::Component& component, const Painter& painter)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (component.getWidth() <= 0 || component.getHeight() <= 0 || ! liesOnWholePixels (component, scale))
    {
        painter (g);
        return;
    }

    const auto width = juce::roundToInt (static_cast<float> (component.getWidth()) * scale);
    const auto height = juce::roundToInt (static_cast<float> (component.getHeight()) * scale);

    if (picture.getWidth() != width || picture.getHeight() != height || pictureScale != scale)
    {
        // Opaque: the painter covers every pixel, and the copy need not blend.
        picture = juce::Image (juce::Image::RGB, width, height, false);

        // Painted as the component would paint itself on a window of this scale.
        juce::Graphics pictureGraphics (picture);
        pictureGraphics.addTransform (juce::AffineTransform::scale (scale));
        painter (pictureGraphics);

        pictureScale = scale;
    }

    // Back to physical pixels: the window's own scale and this one cancel, leaving a plain copy.
    g.drawImageTransformed (picture, juce::AffineTransform::scale (1.0f / scale));
}

void PixelCache::clear()
{
    picture = {};
    pictureScale = 0.0f;
}
