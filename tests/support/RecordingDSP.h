#pragma once

#include "framework/dsp/PedalDSP.h"

#include <memory>
#include <vector>

/** What a RecordingDSP saw. Shared so that a test keeps it after the processor owns the DSP. */
struct DSPRecord
{
    int prepareCalls = 0;
    double lastSampleRate = 0.0;
    int setParameterCalls = 0;
    std::vector<float> lastValues = std::vector<float> (16, -1.0f);
    int processCalls = 0;
    int lastNumSamples = -1;
    int lastNumChannels = -1;
};

/** A pedal DSP that records its calls and adds `offset` to every sample it is given. */
class RecordingDSP : public PedalDSP
{
public:
    RecordingDSP (std::shared_ptr<DSPRecord> recordToUse, int latencyToReport = 0, float offsetToAdd = 0.25f)
        : record (std::move (recordToUse)), latency (latencyToReport), offset (offsetToAdd) {}

    void prepare (double sampleRate) override
    {
        ++record->prepareCalls;
        record->lastSampleRate = sampleRate;
    }

    void setParameter (int index, float value) override
    {
        ++record->setParameterCalls;
        if (index >= 0 && index < static_cast<int> (record->lastValues.size()))
            record->lastValues[static_cast<size_t> (index)] = value;
    }

    void process (juce::AudioBuffer<float>& buffer) override
    {
        ++record->processCalls;
        record->lastNumSamples = buffer.getNumSamples();
        record->lastNumChannels = buffer.getNumChannels();

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, buffer.getSample (channel, i) + offset);
    }

    int getLatencySamples() const override { return latency; }

    std::shared_ptr<DSPRecord> record;
    int latency;
    float offset;
};
