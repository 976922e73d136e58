#pragma once

#include "framework/editor/PedalSkinComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class PedalPluginProcessor;

/** The plug-in window: one skin component filling it, resizable by the host and by the corner
    grip between 0.67 and 2 times the descriptor's editor width, always with the aspect ratio of
    the skin's crop. */
class PedalPluginEditor : public juce::AudioProcessorEditor
{
public:
    explicit PedalPluginEditor (PedalPluginProcessor& processorToEdit);
    ~PedalPluginEditor() override;

    void resized() override;

private:
    PedalSkinComponent skin;
    juce::ComponentBoundsConstrainer sizeConstrainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalPluginEditor)
};
