#include "framework/controls/ModeSwitchArea.h"

ModeSwitchArea::ModeSwitchArea()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

ModeSwitchArea::~ModeSwitchArea() = default;

void ModeSwitchArea::mouseUp (const juce::MouseEvent& e)
{
    if (! contains (e.getPosition().toFloat()) || onSelect == nullptr)
        return;

    // The unrounded position decides the band; the horizontal position plays no part.
    auto index = static_cast<int> (e.position.y / static_cast<float> (getHeight())
                                   * static_cast<float> (numPositions));

    if (index < 0)
        index = 0;
    else
        index = juce::jmin (index, numPositions - 1);

    onSelect (index);
}

void selectLeverPosition (juce::RangedAudioParameter& parameter, int position)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (position)));
    parameter.endChangeGesture();
}
