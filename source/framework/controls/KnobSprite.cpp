#include "framework/controls/KnobSprite.h"

namespace
{
// pi / 180 in single precision.
constexpr float radiansPerDegree = 0.017453292f;

// Vertical drag distance, in pixels, that covers the whole range.
constexpr int dragPixelsForFullRange = 220;

constexpr int valueBubbleHoverTimeoutMs = 2000;
} // namespace

KnobSprite::KnobSprite (juce::Image picture, float sweep, float offset)
    : knobImage (std::move (picture)),
      sweepDegrees (sweep),
      offsetDegrees (offset)
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setMouseDragSensitivity (dragPixelsForFullRange);

    // Provisional: the skin replaces it with the bound parameter's default.
    setDoubleClickReturnValue (true, 0.5, juce::ModifierKeys::altModifier);

    setPopupDisplayEnabled (true, true, nullptr, valueBubbleHoverTimeoutMs);
}

KnobSprite::~KnobSprite() = default;

void KnobSprite::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    juce::Path circle;
    circle.addEllipse (0.0f, 0.0f, w, h);
    g.reduceClipRegion (circle, juce::AffineTransform());

    const auto proportion = static_cast<float> (valueToProportionOfLength (getValue()));
    const auto angle = ((proportion - 0.5f) * sweepDegrees + offsetDegrees) * radiansPerDegree;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    if (! knobImage.isValid())
        return;

    // Picture and knob are both square, so the width alone gives the scale.
    const auto scale = w / static_cast<float> (knobImage.getWidth());
    const auto transform = juce::AffineTransform::scale (scale).rotated (angle, w * 0.5f, h * 0.5f);

    g.drawImageTransformed (knobImage, transform);
}
