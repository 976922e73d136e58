#include "framework/controls/KnobSprite.h"

#include <cmath>

namespace
{
// pi / 180 in single precision.
constexpr float radiansPerDegree = 0.017453292f;

// Vertical drag distance, in pixels, that covers the whole range.
constexpr int dragPixelsForFullRange = 220;

constexpr int valueBubbleHoverTimeoutMs = 2000;

// What a key moves a knob that is not set to whole steps, as fractions of its travel.
constexpr double keyStep = 0.01, fineKeyStep = 0.001, pageStep = 0.1;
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

bool KnobSprite::getValueForKey (const juce::KeyPress& key, double& value)
{
    const auto code = key.getKeyCode();
    const auto current = getValue();
    const auto interval = getInterval();
    const auto wholeSteps = movesInWholeSteps && interval > 0.0;

    const auto alongTravel = [this, current] (double fraction) {
        return proportionOfLengthToValue (juce::jlimit (0.0, 1.0, valueToProportionOfLength (current) + fraction));
    };

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey
        || code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        const auto direction = (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey) ? 1.0 : -1.0;
        value = wholeSteps ? current + direction * interval
                           : alongTravel (direction * (key.getModifiers().isShiftDown() ? fineKeyStep : keyStep));
        return true;
    }

    if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        const auto direction = code == juce::KeyPress::pageUpKey ? 1.0 : -1.0;

        // A knob of few steps still moves by at least one.
        const auto steps = wholeSteps ? juce::jmax (1.0, std::round ((getMaximum() - getMinimum()) * pageStep / interval)) : 0.0;
        value = wholeSteps ? current + direction * steps * interval : alongTravel (direction * pageStep);
        return true;
    }

    if (code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    {
        value = code == juce::KeyPress::homeKey ? getMinimum() : getMaximum();
        return true;
    }

    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && isDoubleClickReturnEnabled())
    {
        value = getDoubleClickReturnValue();
        return true;
    }

    return false;
}

bool KnobSprite::handleKey (const juce::KeyPress& key)
{
    double requested = 0.0;

    if (! isPlainKey (key) || ! getValueForKey (key, requested))
        return false;

    // On the range's grid and within its ends, as the slider keeps every value; a key that
    // leaves the value as it is tells the host nothing.
    const auto newValue = juce::NormalisableRange<double> (getMinimum(), getMaximum(), getInterval()).snapToLegalValue (requested);

    if (newValue != getValue())
    {
        const ScopedDragNotification gesture (*this);
        setValue (newValue, juce::sendNotificationSync);
    }

    return true;
}
