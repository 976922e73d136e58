#include "framework/processor/PedalPluginProcessor.h"

#include "framework/descriptor/ParameterLayout.h"
#include "framework/descriptor/SwitchThreshold.h"
#include "framework/editor/PedalPluginEditor.h"

#include <cmath>

PedalPluginProcessor::PedalPluginProcessor (PedalDescriptor descriptorToUse)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr, stateType, createParameterLayout (descriptorToUse)),
      descriptor (descriptorToUse),
      dsp (descriptor.createDSP()) // an empty factory throws std::bad_function_call
{
    rawParameterValues.reserve (descriptor.parameters.size());

    for (const auto& spec : descriptor.parameters)
        rawParameterValues.push_back (valueTreeState.getRawParameterValue (spec.id));

    if (descriptor.bypassParamId.isNotEmpty())
        bypassValue = valueTreeState.getRawParameterValue (descriptor.bypassParamId);
}

PedalPluginProcessor::~PedalPluginProcessor() = default;

const juce::String PedalPluginProcessor::getName() const { return descriptor.name; }

void PedalPluginProcessor::prepareToPlay (double sampleRate, int)
{
    // The DSP can only run at a rate that is a positive number: any other rate a host hands over
    // leaves it as it was. Until it has been prepared once (a host may also process before it
    // prepares at all), blocks pass unchanged.
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
        return;

    dsp->prepare (sampleRate);
    prepared = true;

    const auto latency = dsp->getLatencySamples();

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void PedalPluginProcessor::releaseResources() {}

void PedalPluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const bool effectOn = bypassValue == nullptr || isSwitchOn (bypassValue->load (std::memory_order_relaxed));

    if (! effectOn || ! prepared)
    {
        publishStepDisplay (false);
        return;
    }

    for (size_t index = 0; index < rawParameterValues.size(); ++index)
        dsp->setParameter (static_cast<int> (index), rawParameterValues[index]->load (std::memory_order_relaxed));

    dsp->setTransport (readTransport());
    dsp->process (buffer);
    publishStepDisplay (true);
}

void PedalPluginProcessor::publishStepDisplay (bool playing) noexcept
{
    if (descriptor.stepDisplays.empty())
        return;

    // Switched off, the pedal shows nothing: it keeps its pattern, and shows it again when on.
    describedSteps.playing = playing && dsp->describeSteps (describedSteps);
    stepDisplay.write (describedSteps);
}

PedalTransport PedalPluginProcessor::readTransport() const noexcept
{
    PedalTransport transport;
    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return transport;

    // The VST3 client fills the position from the host's process context at every block, JUCE
    // 7.0.5's LV2 client only in runs where the host sends a time position (hosts send one when
    // the transport changes); the pedal runs on between them. Nothing here allocates or waits.
    const auto position = hostPlayHead->getPosition();

    if (! position.hasValue())
        return transport;

    if (const auto bpm = position->getBpm())
    {
        transport.hasTempo = true;
        transport.tempoBpm = *bpm;
    }

    if (const auto quarters = position->getPpqPosition())
    {
        transport.hasPosition = true;
        transport.positionQuarters = *quarters;
    }

    transport.isPlaying = position->getIsPlaying();
    return transport;
}

double PedalPluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PedalPluginProcessor::acceptsMidi() const { return false; }
bool PedalPluginProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* PedalPluginProcessor::createEditor()
{
    return new PedalPluginEditor (*this);
}

bool PedalPluginProcessor::hasEditor() const { return true; }

int PedalPluginProcessor::getNumPrograms() { return 1; }
int PedalPluginProcessor::getCurrentProgram() { return 0; }
void PedalPluginProcessor::setCurrentProgram (int) {}
const juce::String PedalPluginProcessor::getProgramName (int) { return {}; }
void PedalPluginProcessor::changeProgramName (int, const juce::String&) {}

bool PedalPluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (input != output)
        return false;

    if (descriptor.stereoOnly)
        return output == juce::AudioChannelSet::stereo();

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}
