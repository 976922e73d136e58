#include "framework/controls/FootSwitchArea.h"

FootSwitchArea::FootSwitchArea()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

FootSwitchArea::~FootSwitchArea() = default;

void FootSwitchArea::mouseUp (const juce::MouseEvent& e)
{
    // Only a release over the visible part of the area counts as a click.
    if (contains (e.getPosition().toFloat()) && onClick != nullptr)
        onClick();
}

void toggleFootSwitchParameter (juce::AudioProcessorParameter& parameter)
{
    parameter.setValueNotifyingHost (parameter.getValue() > 0.5f ? 0.0f : 1.0f);
}
