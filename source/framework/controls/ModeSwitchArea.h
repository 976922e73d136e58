#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The transparent click area over a multi-position lever and its labels. The area is split
    into numPositions horizontal bands of equal height, band 0 at the top; a button released
    inside the area it was pressed on runs onSelect with the band under the pointer. */
class ModeSwitchArea : public juce::Component
{
public:
    ModeSwitchArea();
    ~ModeSwitchArea() override;

    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void (int)> onSelect;
    int numPositions = 3;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSwitchArea)
};

/** Sets a choice parameter to a lever position as one complete change gesture (begin, value,
    end), even when the position does not change. An index out of range is snapped into it. */
void selectLeverPosition (juce::RangedAudioParameter& parameter, int position);
