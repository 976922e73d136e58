#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One channel as the pictures draw it, gathered block by block: for each pixel column of a lane,
    the lowest and highest sample among the column's samples and the sum of squares over a short
    window that starts half a window before the column's first sample. Its size depends on the
    number of columns only, never on the length of the audio. */
class ChannelTrace
{
public:
    ChannelTrace (juce::int64 totalSamples, int columns, int window, bool withExtremes);

    void add (const float* samples, int numSamples);

    int getNumColumns() const noexcept { return static_cast<int> (sumsOfSquares.size()); }
    juce::int64 getTotalSamples() const noexcept { return total; }

    /** The column's lowest and highest sample; low > high for a column without samples. */
    float lowAt (int column) const { return lows[static_cast<size_t> (column)]; }
    float highAt (int column) const { return highs[static_cast<size_t> (column)]; }

    /** The RMS over the column's window. */
    float rmsAt (int column) const;

private:
    juce::int64 columnStart (int column) const noexcept;
    juce::int64 columnEnd (int column) const noexcept;
    juce::int64 windowStart (int column) const noexcept;
    juce::int64 windowEnd (int column) const noexcept;

    juce::int64 total;
    int window;
    std::vector<float> lows, highs;
    std::vector<double> sumsOfSquares;
    juce::int64 position = 0;
    // The columns whose samples and whose windows hold the next sample, from first to last.
    int firstColumn = 0, lastColumn = -1, firstWindow = 0, lastWindow = -1;
};

/** What the engine plays from one block on, as its step lights show it: the step (with one step,
    the oscillator's point of its cycle) and each channel's level of it, 0 to 1. */
struct StepLevels
{
    juce::int64 sample = 0; // the first sample of the block it starts in
    bool playing = false;   // false while the effect is switched off
    int step = 0;
    float left = 0.0f, right = 0.0f;
};

/** The steps of one rendering, one entry per block at most: only a block that plays something
    else than the one before it adds one, so the entries grow with the steps played, never with the
    samples or blocks. */
class StepTrace
{
public:
    void add (const StepLevels& levels);

    const std::vector<StepLevels>& getEntries() const noexcept { return entries; }

    /** The entries as text, a line each after a header: "seconds,sample,playing,step,left,right". */
    juce::String toCsv (double sampleRate) const;

private:
    std::vector<StepLevels> entries;
};

/** What the pictures need of one rendering, gathered block by block as it passes: the input and
    the output of every channel, at the columns of the waveform plot and of the preset overview. */
class RenderTrace
{
public:
    RenderTrace (int numChannels, juce::int64 totalSamples, double sampleRate);

    void addInput (const juce::AudioBuffer<float>& block, int numSamples) { add (input, block, numSamples); }
    void addOutput (const juce::AudioBuffer<float>& block, int numSamples) { add (output, block, numSamples); }

    int getNumChannels() const noexcept { return static_cast<int> (input.size()); }
    double getSampleRate() const noexcept { return sampleRate; }
    juce::int64 getTotalSamples() const noexcept { return totalSamples; }

    struct Channel
    {
        ChannelTrace plot, overview;
    };
    std::vector<Channel> input, output;
    StepTrace steps;

private:
    static void add (std::vector<Channel>& side, const juce::AudioBuffer<float>& block, int numSamples);

    double sampleRate;
    juce::int64 totalSamples;
};

/** The song's beats under a plot: the tempo and the song position of the first sample. */
struct BeatGrid
{
    double tempoBpm = 120.0;
    double startQuarters = 0.0;
};

/** Draws each channel's input and output waveforms with their short-term RMS envelopes over a
    time axis with round ticks (chooseTimeAxis); under each channel its level lane and its step
    lane (the levels the engine plays, a faint line at each change of step); with a beat grid, a line at every quarter note
    and a stronger one at every bar (four quarter notes) under the level lanes, as many of them
    as stay apart. */
juce::Image drawWaveformPlot (const RenderTrace& trace, const juce::String& title, const BeatGrid* beats = nullptr);

struct OverviewRow
{
    juce::String name;
    RenderTrace trace;
};

/** Draws one row per rendering of the same input: its name, the output-over-input level lane of
    each channel and, under it, their step lane. */
juce::Image drawLevelOverview (const std::vector<OverviewRow>& rows, const juce::String& title);
