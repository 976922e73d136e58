/*
 * Funnels a mouse release, a plain Space or Enter and the actions of assistive technology into
 * click(), so they all run the same callback. The on state is not stored here but asked of isOn
 * whenever it is needed.
 */
#include "framework/controls/FootSwitchArea.h"

#include "framework/controls/CheckableAccessibility.h"
#include "framework/descriptor/SwitchThreshold.h"

FootSwitchArea::FootSwitchArea()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FootSwitchArea::~FootSwitchArea() = default;

void FootSwitchArea::mouseUp (const juce::MouseEvent& e)
{
    // Only a release over the visible part of the area counts as a click.
    if (contains (e.getPosition().toFloat()))
        click();
}

void FootSwitchArea::click()
{
    if (onClick != nullptr)
        onClick();
}

bool FootSwitchArea::handleKey (const juce::KeyPress& key)
{
    if (! isButtonKey (key))
        return false;

    click();
    return true;
}

void FootSwitchArea::stateChanged()
{
    // JUCE returns no handler while the component has no native window; then there is nothing to
    // notify.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

std::unique_ptr<juce::AccessibilityHandler> FootSwitchArea::createAccessibilityHandler()
{
    return std::make_unique<CheckableAccessibilityHandler> (
        *this, juce::AccessibilityRole::toggleButton,
        [this] { click(); },
        [this] { return isOn != nullptr && isOn(); });
}

void toggleFootSwitchParameter (juce::AudioProcessorParameter& parameter)
{
    // A value of 0.5 goes to on, 0.51 to off.
    parameter.setValueNotifyingHost (switchValueAfterClick (parameter.getValue()));
}
