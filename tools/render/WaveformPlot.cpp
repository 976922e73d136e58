#include "WaveformPlot.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace
{
constexpr int plotWidth = 1600;
constexpr int panelHeight = 300;
constexpr int gainHeight = 90; // the output-over-input level lane under each channel
constexpr float gainRangeDb = 24.0f;
constexpr int titleHeight = 40;
constexpr int axisHeight = 28;
constexpr int leftMargin = 70, rightMargin = 20;
constexpr double rmsWindowSeconds = 0.02;

const juce::Colour background { 0xff15171a };
const juce::Colour grid { 0xff2c3036 };
const juce::Colour inputWave { 0xff59606b };
const juce::Colour outputWave { 0xffd9822b };
const juce::Colour inputEnvelope { 0xffb8c2cc };
const juce::Colour outputEnvelope { 0xffffd166 };
const juce::Colour label { 0xffd0d4d9 };
const juce::Colour gainLine { 0xff7fd1b9 };
const juce::Colour rightGainLine { 0xff6f9fd8 };
const juce::Colour beatLine { 0xff3a4049 };
const juce::Colour barLine { 0xff6a7380 };

float rmsAround (const float* samples, int numSamples, int centre, int window)
{
    const auto begin = std::max (0, centre - window / 2);
    const auto end = std::min (numSamples, begin + window);
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return end > begin ? static_cast<float> (std::sqrt (sum / (end - begin))) : 0.0f;
}

/** Minimum and maximum of the samples that fall in each pixel column. */
void drawWave (juce::Graphics& g, const float* samples, int numSamples, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    const auto columns = static_cast<int> (area.getWidth());
    for (int x = 0; x < columns; ++x)
    {
        const auto begin = static_cast<int> (static_cast<juce::int64> (x) * numSamples / columns);
        const auto end = std::max (begin + 1, static_cast<int> (static_cast<juce::int64> (x + 1) * numSamples / columns));
        auto low = 1.0f, high = -1.0f;
        for (int i = begin; i < std::min (end, numSamples); ++i)
        {
            low = std::min (low, samples[i]);
            high = std::max (high, samples[i]);
        }
        if (high < low)
            continue;
        const auto toY = [&] (float v) { return area.getCentreY() - juce::jlimit (-1.0f, 1.0f, v) * area.getHeight() * 0.5f; };
        g.drawVerticalLine (static_cast<int> (area.getX()) + x, toY (high), toY (low) + 1.0f);
    }
}

/** RMS over a short sliding window, drawn as a mirrored outline around the centre line. */
void drawEnvelope (juce::Graphics& g, const float* samples, int numSamples, double sampleRate, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto window = std::max (1, static_cast<int> (rmsWindowSeconds * sampleRate));
    const auto columns = static_cast<int> (area.getWidth());
    juce::Path upper, lower;

    for (int x = 0; x < columns; ++x)
    {
        const auto centre = static_cast<int> (static_cast<juce::int64> (x) * numSamples / columns);
        const auto rms = rmsAround (samples, numSamples, centre, window);
        const auto px = area.getX() + static_cast<float> (x);
        const auto offset = juce::jlimit (0.0f, 1.0f, rms) * area.getHeight() * 0.5f;
        if (x == 0)
        {
            upper.startNewSubPath (px, area.getCentreY() - offset);
            lower.startNewSubPath (px, area.getCentreY() + offset);
        }
        else
        {
            upper.lineTo (px, area.getCentreY() - offset);
            lower.lineTo (px, area.getCentreY() + offset);
        }
    }

    g.setColour (colour);
    g.strokePath (upper, juce::PathStrokeType (1.6f));
    g.strokePath (lower, juce::PathStrokeType (1.6f));
}
/** The lane of the output-over-input level: its frame, the 0 dB line (a quarter down) and the
    labels. */
void drawGainLaneFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (grid);
    g.drawRect (area);
    const auto zeroY = area.getY() + area.getHeight() * 0.25f;
    g.drawHorizontalLine (static_cast<int> (zeroY), area.getX(), area.getRight());
    g.setColour (label);
    g.setFont (12.0f);
    g.drawText ("0 dB", static_cast<int> (area.getX()) - 60, static_cast<int> (zeroY) - 8, 54, 16, juce::Justification::centredRight);
    g.drawText ("-18 dB", static_cast<int> (area.getX()) - 60, static_cast<int> (area.getBottom()) - 16, 54, 16, juce::Justification::centredRight);
}

/** Output level over input level in decibels, in a lane drawn by drawGainLaneFrame: the step
    pattern at a glance. */
void drawGainLine (juce::Graphics& g, const float* in, const float* out, int numSamples, double sampleRate, juce::Rectangle<float> area,
                   juce::Colour colour)
{
    const auto zeroY = area.getY() + area.getHeight() * 0.25f;
    const auto window = std::max (1, static_cast<int> (rmsWindowSeconds * sampleRate));
    const auto columns = static_cast<int> (area.getWidth());
    juce::Path line;
    for (int x = 0; x < columns; ++x)
    {
        const auto centre = static_cast<int> (static_cast<juce::int64> (x) * numSamples / columns);
        const auto inRms = rmsAround (in, numSamples, centre, window);
        const auto outRms = rmsAround (out, numSamples, centre, window);
        const auto db = inRms > 1.0e-5f ? juce::Decibels::gainToDecibels (outRms / inRms, -gainRangeDb) : 0.0f;
        const auto y = zeroY - juce::jlimit (-gainRangeDb * 0.75f, gainRangeDb * 0.25f, db) / gainRangeDb * area.getHeight();
        if (x == 0)
            line.startNewSubPath (area.getX(), y);
        else
            line.lineTo (area.getX() + static_cast<float> (x), y);
    }
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (1.6f));
}

/** A vertical line at every quarter note of the song over @p area, stronger at every bar. */
void drawBeatGrid (juce::Graphics& g, const BeatGrid& beats, double seconds, juce::Rectangle<float> area)
{
    const auto quarterSeconds = 60.0 / beats.tempoBpm;
    const auto endQuarters = beats.startQuarters + seconds / quarterSeconds;

    for (auto quarter = std::ceil (beats.startQuarters); quarter <= endQuarters; quarter += 1.0)
    {
        const auto t = (quarter - beats.startQuarters) * quarterSeconds;
        const auto x = area.getX() + area.getWidth() * static_cast<float> (t / seconds);
        g.setColour (std::fmod (quarter, 4.0) == 0.0 ? barLine : beatLine);
        g.drawVerticalLine (static_cast<int> (x), area.getY(), area.getBottom());
    }
}

/** The input channel an output channel is compared with: a mono input serves both. */
const float* inputFor (const juce::AudioBuffer<float>& input, int outputChannel)
{
    return input.getReadPointer (std::min (outputChannel, input.getNumChannels() - 1));
}

bool writePng (const juce::Image& image, const juce::File& destination)
{
    destination.deleteFile();
    juce::FileOutputStream stream (destination);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

bool writeWaveformPlot (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output,
                        double sampleRate, const juce::String& title, const juce::File& destination, const BeatGrid* beats)
{
    const auto channels = output.getNumChannels();
    const auto height = titleHeight + channels * (panelHeight + gainHeight) + axisHeight;
    juce::Image image (juce::Image::RGB, plotWidth, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (label);
    g.setFont (18.0f);
    g.drawText (title, leftMargin, 8, plotWidth - leftMargin - rightMargin, 24, juce::Justification::centredLeft);

    g.setFont (13.0f);
    const auto legend = juce::String ("input (grey), output (orange), 20 ms RMS (lines); green: output over input level");
    g.drawText (legend, plotWidth - 720, 8, 700, 24, juce::Justification::centredRight);

    const auto seconds = output.getNumSamples() / sampleRate;
    const auto plotArea = juce::Rectangle<float> (static_cast<float> (leftMargin), 0.0f,
                                                  static_cast<float> (plotWidth - leftMargin - rightMargin), 0.0f);
    const auto secondStep = seconds > 20.0 ? 5.0 : (seconds > 4.0 ? 1.0 : 0.25);

    for (int c = 0; c < channels; ++c)
    {
        const auto top = titleHeight + c * (panelHeight + gainHeight);
        const auto area = plotArea.withY (static_cast<float> (top + 6)).withHeight (static_cast<float> (panelHeight - 12));
        g.setColour (grid);
        g.drawRect (area);
        g.drawHorizontalLine (static_cast<int> (area.getCentreY()), area.getX(), area.getRight());
        for (double t = secondStep; t < seconds; t += secondStep)
            g.drawVerticalLine (static_cast<int> (area.getX() + area.getWidth() * static_cast<float> (t / seconds)), area.getY(), area.getBottom());

        drawWave (g, inputFor (input, c), input.getNumSamples(), area, inputWave);
        drawWave (g, output.getReadPointer (c), output.getNumSamples(), area, outputWave.withAlpha (0.85f));
        drawEnvelope (g, inputFor (input, c), input.getNumSamples(), sampleRate, area, inputEnvelope);
        drawEnvelope (g, output.getReadPointer (c), output.getNumSamples(), sampleRate, area, outputEnvelope);

        const auto lane = plotArea.withY (static_cast<float> (top + panelHeight)).withHeight (static_cast<float> (gainHeight - 10));
        if (beats != nullptr)
            drawBeatGrid (g, *beats, seconds, lane);
        drawGainLaneFrame (g, lane);
        drawGainLine (g, inputFor (input, c), output.getReadPointer (c), output.getNumSamples(), sampleRate, lane, gainLine);

        g.setColour (label);
        g.drawText (channels == 1 ? "Mono" : (c == 0 ? "Left" : "Right"), 4, static_cast<int> (area.getY()), leftMargin - 8, 20,
                    juce::Justification::centredLeft);
    }

    g.setColour (label);
    const auto axisY = titleHeight + channels * (panelHeight + gainHeight);
    for (double t = 0.0; t <= seconds + 1e-9; t += secondStep)
    {
        const auto x = plotArea.getX() + plotArea.getWidth() * static_cast<float> (t / seconds);
        g.drawText (juce::String (t, secondStep < 1.0 ? 2 : 0) + " s", static_cast<int> (x) - 30, axisY + 4, 60, 20, juce::Justification::centred);
    }

    return writePng (image, destination);
}

bool writeLevelOverview (const juce::AudioBuffer<float>& input, const std::vector<OverviewRow>& rows, double sampleRate,
                         const juce::String& title, const juce::File& destination)
{
    constexpr int nameWidth = 230, rowHeight = 70;
    const auto height = titleHeight + static_cast<int> (rows.size()) * rowHeight + 8;
    juce::Image image (juce::Image::RGB, plotWidth, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (label);
    g.setFont (18.0f);
    g.drawText (title, 8, 8, plotWidth - 16, 24, juce::Justification::centredLeft);
    g.setFont (13.0f);
    g.drawText ("output over input level, 0 dB to -18 dB; green: left, blue: right", plotWidth - 620, 8, 600, 24,
                juce::Justification::centredRight);

    const auto lane = juce::Rectangle<float> (static_cast<float> (nameWidth + leftMargin), 0.0f,
                                              static_cast<float> (plotWidth - nameWidth - leftMargin - rightMargin), static_cast<float> (rowHeight - 10));
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto top = static_cast<float> (titleHeight + static_cast<int> (r) * rowHeight);
        const auto& output = rows[r].output;
        drawGainLaneFrame (g, lane.withY (top));
        // The right channel first, so that the left one stays on top where they meet.
        for (int c = output.getNumChannels() - 1; c >= 0; --c)
            drawGainLine (g, inputFor (input, c), output.getReadPointer (c), output.getNumSamples(), sampleRate, lane.withY (top),
                          c == 0 ? gainLine : rightGainLine);

        g.setColour (label);
        g.setFont (15.0f);
        g.drawText (rows[r].name, 8, static_cast<int> (top), nameWidth, static_cast<int> (lane.getHeight()), juce::Justification::centredLeft);
    }

    return writePng (image, destination);
}
