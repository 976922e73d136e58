/*
 * Draws a two-frame toggle and passes clicks, button keys and assistive actions on to onClick. The
 * state lives outside and is read through isOn; paint() records the frame it drew, and refresh()
 * compares against that record to find changes made elsewhere.
 */
#include "framework/controls/ToggleSwitch.h"

#include "framework/controls/CheckableAccessibility.h"
#include "framework/descriptor/SwitchThreshold.h"

ToggleSwitch::ToggleSwitch (juce::Image spriteToUse, int width, int height)
    : sprite (std::move (spriteToUse)), frameWidth (width), frameHeight (height)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ToggleSwitch::~ToggleSwitch() = default;

int ToggleSwitch::getFrame() const
{
    return isOn != nullptr && isOn() ? 1 : 0;
}

void ToggleSwitch::paint (juce::Graphics& g)
{
    const auto frame = getFrame();
    // Recorded before the null check, so that a toggle without a sprite does not look changed on
    // every refresh().
    shownFrame = frame;

    if (sprite.isNull())
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (sprite, 0, 0, getWidth(), getHeight(), 0, frame * frameHeight, frameWidth, frameHeight);
}

void ToggleSwitch::mouseUp (const juce::MouseEvent& e)
{
    // Only a release over the click area counts as a click.
    if (hitTest (e.x, e.y) && contains (e.getPosition()))
        click();
}

bool ToggleSwitch::hitTest (int x, int y)
{
    return clickArea.isEmpty() || clickArea.contains (x, y);
}

void ToggleSwitch::click()
{
    if (onClick != nullptr)
        onClick();
}

bool ToggleSwitch::handleKey (const juce::KeyPress& key)
{
    if (! isButtonKey (key))
        return false;

    click();
    return true;
}

void ToggleSwitch::refresh()
{
    // shownFrame starts at -1, which equals neither frame, so refresh() acts on each call until
    // the first paint. Later it stays changed until the requested repaint runs.
    if (getFrame() == shownFrame)
        return;

    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

std::unique_ptr<juce::AccessibilityHandler> ToggleSwitch::createAccessibilityHandler()
{
    return std::make_unique<CheckableAccessibilityHandler> (
        *this, juce::AccessibilityRole::toggleButton,
        [this] { click(); },
        [this] { return getFrame() == 1; });
}

void flipToggleParameter (juce::AudioProcessorParameter& parameter)
{
    parameter.beginChangeGesture();
    // The new value derives from the parameter's current one, not from the frame last painted.
    parameter.setValueNotifyingHost (switchValueAfterClick (parameter.getValue()));
    parameter.endChangeGesture();
}
