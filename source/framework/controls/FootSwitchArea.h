#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** The transparent click area over the footswitch of the skin photograph. A button released
    inside the area it was pressed on runs onClick once; any button counts. */
class FootSwitchArea : public juce::Component
{
public:
    FootSwitchArea();
    ~FootSwitchArea() override;

    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootSwitchArea)
};

/** Flips an on/off parameter as a footswitch does: off when its normalised value is above 0.5,
    on otherwise (so exactly 0.5 goes on). A single value change, with no gesture around it. */
void toggleFootSwitchParameter (juce::AudioProcessorParameter& parameter);
