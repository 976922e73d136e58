#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

/** Draws each channel's input and output waveforms with their short-term RMS envelopes over a
    time axis in seconds, and writes the picture as a PNG. Returns false when it cannot write. */
bool writeWaveformPlot (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                        double sampleRate, const juce::String& title, const juce::File& destination);

struct OverviewRow
{
    juce::String name;
    juce::AudioBuffer<float> output;
};

/** Draws one row per rendering of the same input: its name and the output-over-input level lane
    of each channel, stacked, and writes the picture as a PNG. Returns false when it cannot write. */
bool writeLevelOverview (const juce::AudioBuffer<float>& input, const std::vector<OverviewRow>& rows, double sampleRate,
                         const juce::String& title, const juce::File& destination);
