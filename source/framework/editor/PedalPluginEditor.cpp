#include "framework/editor/PedalPluginEditor.h"

#include "framework/processor/PedalPluginProcessor.h"

namespace
{
// The window may shrink to two thirds of its first width and grow to twice it.
constexpr double minimumWidthFactor = 0.67;
constexpr int maximumWidthFactor = 2;
} // namespace

PedalPluginEditor::PedalPluginEditor (PedalPluginProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      skin (processorToEdit.getDescriptor(), processorToEdit.getValueTreeState(), {})
{
    addAndMakeVisible (skin);
    skin.setStepSource ([&processorToEdit] (StepDisplayFrame& frame) { return processorToEdit.readStepDisplay (frame); });

    const auto& descriptor = processorToEdit.getDescriptor();

    // What assistive technology calls the window.
    setTitle (descriptor.name);

    const auto aspect = static_cast<double> (descriptor.skinCrop.width)
                        / static_cast<double> (descriptor.skinCrop.height);
    sizeConstrainer.setFixedAspectRatio (aspect);

    const auto width = descriptor.editorWidth;
    const auto minimumWidth = juce::roundToInt (width * minimumWidthFactor);
    const auto minimumHeight = juce::roundToInt (minimumWidth / aspect);
    const auto maximumWidth = maximumWidthFactor * width;
    const auto maximumHeight = juce::roundToInt (maximumWidth / aspect);
    sizeConstrainer.setSizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);

    setConstrainer (&sizeConstrainer);
    setResizable (true, true);

    // The first size is set directly; resized() then lays out the skin and its controls.
    setSize (width, juce::roundToInt (width / aspect));
}

PedalPluginEditor::~PedalPluginEditor() = default;

void PedalPluginEditor::resized()
{
    skin.setBounds (getLocalBounds());
}
