#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

/** The song's beats under a plot: the tempo and the song position of the first sample. */
struct BeatGrid
{
    double tempoBpm = 120.0;
    double startQuarters = 0.0;
};

/** Draws each channel's input and output waveforms with their short-term RMS envelopes over a
    time axis in seconds, and writes the picture as a PNG; with a beat grid, a line at every quarter
    note and a stronger one at every bar (four quarter notes) under the level lanes. Returns false
    when it cannot write. */
bool writeWaveformPlot (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                        double sampleRate, const juce::String& title, const juce::File& destination,
                        const BeatGrid* beats = nullptr);

struct OverviewRow
{
    juce::String name;
    juce::AudioBuffer<float> output;
};

/** Draws one row per rendering of the same input: its name and the output-over-input level lane
    of each channel, stacked, and writes the picture as a PNG. Returns false when it cannot write. */
bool writeLevelOverview (const juce::AudioBuffer<float>& input, const std::vector<OverviewRow>& rows, double sampleRate,
                         const juce::String& title, const juce::File& destination);
