#pragma once

#include "framework/descriptor/PedalDescriptor.h"
#include "framework/dsp/LatestValue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

/** The host-facing processor of one pedal instance. Everything pedal-specific comes from the
    descriptor: parameters, bus rules, the footswitch and the DSP. */
class PedalPluginProcessor : public juce::AudioProcessor
{
public:
    explicit PedalPluginProcessor (PedalDescriptor descriptorToUse);
    ~PedalPluginProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const PedalDescriptor& getDescriptor() const noexcept { return descriptor; }
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }

    /** The editor's side of the step display: copies what the pedal played at the end of the
        latest block into @p frame and returns true when a block has been processed since the last
        call. One reader only (the editor's timer, on the message thread); never waits. */
    bool readStepDisplay (StepDisplayFrame& frame) noexcept { return stepDisplay.read (frame); }

    /** The state tree's type, and so the root tag of the saved XML. */
    static inline const juce::Identifier stateType { "STATE" };

private:
    PedalTransport readTransport() const noexcept;
    void publishStepDisplay (bool playing) noexcept;

    juce::AudioProcessorValueTreeState valueTreeState;
    const PedalDescriptor descriptor;
    std::unique_ptr<PedalDSP> dsp;
    std::vector<std::atomic<float>*> rawParameterValues; // index-aligned with descriptor.parameters
    std::atomic<float>* bypassValue = nullptr;           // the footswitch; null when there is none
    bool prepared = false;                               // the DSP has been prepared at a usable rate

    // What the pedal plays, from the audio thread to the editor, once per block when the
    // descriptor has a step display.
    LatestValue<StepDisplayFrame> stepDisplay;
    StepDisplayFrame describedSteps; // the audio thread's own

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PedalPluginProcessor)
};
