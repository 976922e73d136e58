#include "framework/graphics/PixelCache.h"

#include <cmath>

namespace
{
/** Whether the component's edges fall on whole physical pixels of its window when g's scale is
    `scale`, so that a picture of it at physical size can be copied without resampling. Component
    transforms may scale (a host zooming the editor does), but not turn or mirror. */
bool liesOnWholePixels (const juce::Component& component, float scale)
{
    auto transformScale = 1.0f;

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isTransformed())
            continue;

        const auto t = c->getTransform();

        if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 != t.mat11 || t.mat00 <= 0.0f)
            return false;

        transformScale *= t.mat00;
    }

    // Where the component's corner lands in the window, in the window's own pixels.
    const auto* window = component.getTopLevelComponent();
    auto corner = window->getLocalPoint (&component, juce::Point<float>());

    if (window->isTransformed())
        corner = corner.transformedBy (window->getTransform());

    const auto windowScale = scale / transformScale;
    const auto onPixel = [] (float physical) { return physical == std::round (physical); };

    return onPixel (corner.x * windowScale) && onPixel (corner.y * windowScale)
           && onPixel (static_cast<float> (component.getWidth()) * scale)
           && onPixel (static_cast<float> (component.getHeight()) * scale)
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
