/*
 * Condenses audio into per-column figures as it arrives and paints pictures from them once it has
 * all passed. RenderTrace hands each block to two ChannelTrace objects per channel, one at the
 * columns of the waveform plot and one at those of the overview, while StepTrace keeps the changes
 * of step. drawWaveformPlot and drawLevelOverview then lay out the lanes and share the helpers for
 * levels and steps. Waves and level lines map one column to one pixel, so a trace's column count
 * has to match its lane's width. What is painted later covers what came before, which fixes the
 * order of the calls.
 */
#include "WaveformPlot.h"

#include "TimeAxis.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace
{
constexpr int plotWidth = 1600;
constexpr int panelHeight = 300;
constexpr int gainHeight = 90; // the output-over-input level lane under each channel
constexpr int stepHeight = 70; // the step lane under it
// Decibels over the whole height of a level lane: with the 0 dB line a quarter down, that is 6 dB
// above it and 18 dB below.
constexpr float gainRangeDb = 24.0f;
constexpr int titleHeight = 40;
constexpr int axisHeight = 28;
constexpr int leftMargin = 70, rightMargin = 20;
constexpr double rmsWindowSeconds = 0.02;
// 1600 - 70 - 20 = 1510, both the lane's width in pixels and the number of columns RenderTrace
// gathers; drawWave asserts that the two agree.
constexpr int plotColumns = plotWidth - leftMargin - rightMargin;
constexpr int overviewNameWidth = 230, overviewGainHeight = 70, overviewStepHeight = 44;
constexpr int overviewRowHeight = overviewGainHeight + overviewStepHeight;
constexpr int overviewColumns = plotWidth - overviewNameWidth - leftMargin - rightMargin;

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
const juce::Colour stepGridLine { 0xff30353d };

/** Minimum and maximum of the samples that fall in each pixel column. */
void drawWave (juce::Graphics& g, const ChannelTrace& trace, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setColour (colour);
    jassert (trace.getNumColumns() == static_cast<int> (area.getWidth()));
    for (int x = 0; x < trace.getNumColumns(); ++x)
    {
        const auto low = trace.lowAt (x), high = trace.highAt (x);
        if (high < low)
            continue;
        // Pixel rows grow downwards, so a sample of 0.5 in an area 288 pixels high lies 72 above
        // the centre. The extra pixel added below keeps silence, where high equals low, visible as
        // a line.
        const auto toY = [&] (float v) { return area.getCentreY() - juce::jlimit (-1.0f, 1.0f, v) * area.getHeight() * 0.5f; };
        g.drawVerticalLine (static_cast<int> (area.getX()) + x, toY (high), toY (low) + 1.0f);
    }
}

/** RMS over a short sliding window, drawn as a mirrored outline around the centre line. */
void drawEnvelope (juce::Graphics& g, const ChannelTrace& trace, juce::Rectangle<float> area, juce::Colour colour)
{
    juce::Path upper, lower;

    for (int x = 0; x < trace.getNumColumns(); ++x)
    {
        const auto rms = trace.rmsAt (x);
        const auto px = area.getX() + static_cast<float> (x);
        // An RMS is not negative, so one offset serves both outlines; limited to 1, it stays
        // inside the area however loud the audio is.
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
void drawGainLine (juce::Graphics& g, const ChannelTrace& in, const ChannelTrace& out, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto zeroY = area.getY() + area.getHeight() * 0.25f;
    juce::Path line;
    for (int x = 0; x < out.getNumColumns(); ++x)
    {
        const auto inRms = in.rmsAt (x);
        const auto outRms = out.rmsAt (x);
        // An input at or below 1.0e-5 (-100 dB) counts as 0 dB, which keeps the division from zero
        // and silence from showing as a change of level. A silent output over a sounding input
        // gives -24 dB, which the limit below puts on the lane's bottom edge.
        const auto db = inRms > 1.0e-5f ? juce::Decibels::gainToDecibels (outRms / inRms, -gainRangeDb) : 0.0f;
        // Half the level is about -6 dB: in a lane 80 pixels high that is 20 pixels below the 0 dB
        // line.
        const auto y = zeroY - juce::jlimit (-gainRangeDb * 0.75f, gainRangeDb * 0.25f, db) / gainRangeDb * area.getHeight();
        if (x == 0)
            line.startNewSubPath (area.getX(), y);
        else
            line.lineTo (area.getX() + static_cast<float> (x), y);
    }
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (1.6f));
}

/** A vertical line at every quarter note of the song over @p area, stronger at every bar. Lines
    closer than a few pixels would fill the lane: then only the bars are drawn, and then only every
    second, fourth, eighth... bar, counted from the song's start. */
void drawBeatGrid (juce::Graphics& g, const BeatGrid& beats, double seconds, juce::Rectangle<float> area)
{
    constexpr double leastGap = 8.0; // pixels
    const auto quarterSeconds = 60.0 / beats.tempoBpm;
    const auto pixelsPerQuarter = area.getWidth() * quarterSeconds / seconds;
    double step = 1.0; // quarter notes between lines
    // At 120 bpm a quarter is 0.5 s. Over 300 s in 1510 pixels it takes 2.5 pixels, so the step
    // goes to 4 and the bars stand 10 apart; over 600 s it goes on to 8, every second bar. Steps
    // from 4 on stay multiples of a bar. The upper bound ends the loop when a quarter has no width
    // at all.
    while (step * pixelsPerQuarter < leastGap && step < 1.0e15)
        step = step < 4.0 ? 4.0 : step * 2.0;

    // The first multiple of the step at or after the start: from quarter 5.5, step 1 begins at 6
    // and step 4 at 8. So the lines stay on the beat when the audio starts between two.
    const auto first = std::ceil (beats.startQuarters / step) * step;
    const auto count = std::floor ((beats.startQuarters + seconds / quarterSeconds - first) / step);
    for (double i = 0.0; i <= count; i += 1.0)
    {
        const auto quarter = first + i * step;
        const auto t = (quarter - beats.startQuarters) * quarterSeconds;
        const auto x = area.getX() + area.getWidth() * static_cast<float> (t / seconds);
        // The remainder of a negative position can be -0.0, which also equals 0.0, so bars before
        // the song's start are recognised too.
        g.setColour (std::fmod (quarter, 4.0) == 0.0 ? barLine : beatLine);
        g.drawVerticalLine (static_cast<int> (x), area.getY(), area.getBottom());
    }
}

/** The lane of the steps: its frame and its labels, 1 at the top and 0 at the bottom. */
void drawStepLaneFrame (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setColour (grid);
    g.drawRect (area);
    g.setColour (label);
    g.setFont (12.0f);
    const auto labelX = static_cast<int> (area.getX()) - 60;
    g.drawText ("1", labelX, static_cast<int> (area.getY()), 54, 14, juce::Justification::centredRight);
    g.drawText ("steps", labelX, static_cast<int> (area.getCentreY()) - 8, 54, 16, juce::Justification::centredRight);
    g.drawText ("0", labelX, static_cast<int> (area.getBottom()) - 14, 54, 14, juce::Justification::centredRight);
}

/** A faint vertical line where the step changes, left out where it would stand closer than a few
    pixels to the one before. */
void drawStepGrid (juce::Graphics& g, const StepTrace& steps, juce::int64 total, juce::Rectangle<float> area)
{
    constexpr float leastGap = 3.0f; // pixels
    const auto& entries = steps.getEntries();
    // Far enough left that the first change is drawn even at x = 0.
    auto lastX = -leastGap;
    g.setColour (stepGridLine);
    for (size_t i = 1; i < entries.size(); ++i)
    {
        // StepTrace also adds an entry when only a level changes; such an entry gets no line. The
        // first entry has nothing before it to differ from, so the loop starts at 1.
        if (entries[i].step == entries[i - 1].step && entries[i].playing == entries[i - 1].playing)
            continue;
        const auto x = std::floor (area.getX() + area.getWidth() * static_cast<float> (static_cast<double> (entries[i].sample) / static_cast<double> (total)));
        if (x - lastX < leastGap)
            continue;
        lastX = x;
        g.drawVerticalLine (static_cast<int> (x), area.getY() + 1.0f, area.getBottom() - 1.0f);
    }
}

/** One channel's step levels as a stepped line over faint bars, in a lane drawn by
    drawStepLaneFrame; nothing where the effect is switched off. */
void drawStepLevels (juce::Graphics& g, const StepTrace& steps, int channel, juce::int64 total, juce::Rectangle<float> area,
                     juce::Colour colour, bool filled)
{
    const auto& entries = steps.getEntries();
    const auto xOf = [&] (juce::int64 sample) { return area.getX() + area.getWidth() * static_cast<float> (static_cast<double> (sample) / static_cast<double> (total)); };
    const auto inner = area.reduced (0.0f, 2.0f);
    const auto yOf = [&] (float level) { return inner.getBottom() - juce::jlimit (0.0f, 1.0f, level) * inner.getHeight(); };

    juce::Path line;
    // Whether the line has a point to go on from. An entry that is off clears it, so that the next
    // one that plays starts a new piece and leaves a gap.
    bool open = false;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (! entry.playing)
        {
            open = false;
            continue;
        }
        const auto x0 = xOf (entry.sample);
        // An entry holds until the next one starts, the last until the lane's right edge.
        const auto x1 = i + 1 < entries.size() ? xOf (entries[i + 1].sample) : area.getRight();
        const auto y = yOf (channel == 0 ? entry.left : entry.right);
        if (filled)
        {
            g.setColour (colour.withAlpha (0.22f));
            g.fillRect (juce::Rectangle<float> (x0, y, std::max (x1 - x0, 1.0f), inner.getBottom() - y));
        }
        // Joining to the new level at the same x draws the upright of the stair; the line then
        // runs flat to x1.
        if (open)
            line.lineTo (x0, y);
        else
            line.startNewSubPath (x0, y);
        line.lineTo (x1, y);
        open = true;
    }
    g.setColour (colour);
    g.strokePath (line, juce::PathStrokeType (1.6f));
}

/** The input channel an output channel is compared with: a mono input serves both. */
const RenderTrace::Channel& inputFor (const RenderTrace& trace, int outputChannel)
{
    // Needs at least one input channel: with none the index would be -1.
    return trace.input[static_cast<size_t> (std::min (outputChannel, trace.getNumChannels() - 1))];
}

} // namespace

//==============================================================================
ChannelTrace::ChannelTrace (juce::int64 totalSamples, int columns, int windowLength, bool withExtremes)
    : total (totalSamples),
      window (windowLength),
      lows (withExtremes ? static_cast<size_t> (columns) : 0, 1.0f),
      highs (withExtremes ? static_cast<size_t> (columns) : 0, -1.0f),
      sumsOfSquares (static_cast<size_t> (columns), 0.0)
{
}

// Whole-number arithmetic in 64 bits, so that neighbours meet without a gap: 10 samples in 4
// columns start at 0, 2, 5 and 7. Needs at least one column.
juce::int64 ChannelTrace::columnStart (int column) const noexcept { return column * total / getNumColumns(); }

juce::int64 ChannelTrace::columnEnd (int column) const noexcept
{
    // With fewer samples than columns, neighbours share one: for 3 samples in 6 columns, columns 0
    // and 1 both hold sample 0. Without the + 1, column 0 would end where it starts and stay
    // empty.
    return std::min (total, std::max (columnStart (column) + 1, (column + 1) * total / getNumColumns()));
}

// At the beginning of the audio the window is moved, not cut: with a window of 100, a column
// starting at 20 covers 0 to 100.
juce::int64 ChannelTrace::windowStart (int column) const noexcept { return std::max<juce::int64> (0, columnStart (column) - window / 2); }
// At the end it is cut instead: of 1000 samples, a column starting at 980 covers 930 to 1000, 70
// samples.
juce::int64 ChannelTrace::windowEnd (int column) const noexcept { return std::min (total, windowStart (column) + window); }

void ChannelTrace::add (const float* samples, int numSamples)
{
    // The columns' sample ranges and windows both move on with the column, so the ones that hold a
    // sample are a run of neighbours; each keeps its sum in the order of the samples.
    const auto columns = getNumColumns();
    const auto withExtremes = ! lows.empty();

    // position counts on over all calls, so blocks have to come in order and without gaps; how the
    // audio is split makes no difference. Samples beyond the announced total find no column and
    // are passed over.
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const auto sample = samples[i];

        if (withExtremes)
        {
            // With 10 samples in 4 columns, sample 5 moves firstColumn to 2, since column 1 ends
            // at 5, and lastColumn to 2, since column 2 starts there. Neither index goes back, so
            // the search costs little per sample.
            while (firstColumn < columns && columnEnd (firstColumn) <= position)
                ++firstColumn;
            while (lastColumn + 1 < columns && columnStart (lastColumn + 1) <= position)
                ++lastColumn;
            for (auto x = firstColumn; x <= lastColumn; ++x)
            {
                auto& low = lows[static_cast<size_t> (x)];
                auto& high = highs[static_cast<size_t> (x)];
                low = std::min (low, sample);
                high = std::max (high, sample);
            }
        }

        while (firstWindow < columns && windowEnd (firstWindow) <= position)
            ++firstWindow;
        while (lastWindow + 1 < columns && windowStart (lastWindow + 1) <= position)
            ++lastWindow;
        const auto square = static_cast<double> (sample) * sample;
        for (auto x = firstWindow; x <= lastWindow; ++x)
            sumsOfSquares[static_cast<size_t> (x)] += square;
    }
}

float ChannelTrace::rmsAt (int column) const
{
    // Divides by the samples the window really covers, 70 in the example at windowEnd, so the
    // level does not sag at the end. Valid once the whole audio has been added; before that the
    // sum can still be short.
    const auto count = windowEnd (column) - windowStart (column);
    return count > 0 ? static_cast<float> (std::sqrt (sumsOfSquares[static_cast<size_t> (column)] / static_cast<double> (count))) : 0.0f;
}

//==============================================================================
void StepTrace::add (const StepLevels& levels)
{
    if (! entries.empty())
    {
        // While the effect is off, step and levels are not compared, so a pause is a single entry
        // whatever they hold. Levels are compared exactly: the smallest change makes a new entry.
        const auto& last = entries.back();
        if (last.playing == levels.playing && (! levels.playing || (last.step == levels.step && last.left == levels.left && last.right == levels.right)))
            return;
    }
    entries.push_back (levels);
}

juce::String StepTrace::toCsv (double sampleRate) const
{
    juce::String text ("seconds,sample,playing,step,left,right\n");
    // An entry holds until the next line's time; a pause has its own line, with playing 0. Six
    // decimals give the time to the microsecond, while the sample column stays exact.
    for (const auto& entry : entries)
        text << juce::String (static_cast<double> (entry.sample) / sampleRate, 6) << "," << entry.sample << "," << (entry.playing ? 1 : 0) << ","
             << entry.step << "," << juce::String (entry.left, 7) << "," << juce::String (entry.right, 7) << "\n";
    return text;
}

//==============================================================================
RenderTrace::RenderTrace (int numChannels, juce::int64 total, double rate) : sampleRate (rate), totalSamples (total)
{
    // 960 samples at 48 kHz; at least one, since an empty window would leave rmsAt nothing to
    // average.
    const auto window = std::max (1, static_cast<int> (rmsWindowSeconds * sampleRate));
    // Input and output get the same number of channels, which getNumChannels takes from the input
    // alone. The overview draws levels and no waves, so its traces are made without extremes, and
    // lowAt and highAt must not be called on them.
    for (auto* side : { &input, &output })
        for (int c = 0; c < numChannels; ++c)
            side->push_back ({ ChannelTrace (total, plotColumns, window, true), ChannelTrace (total, overviewColumns, window, false) });
}

void RenderTrace::add (std::vector<Channel>& side, const juce::AudioBuffer<float>& block, int numSamples)
{
    for (size_t c = 0; c < side.size(); ++c)
    {
        side[c].plot.add (block.getReadPointer (static_cast<int> (c)), numSamples);
        side[c].overview.add (block.getReadPointer (static_cast<int> (c)), numSamples);
    }
}

//==============================================================================
juce::Image drawWaveformPlot (const RenderTrace& trace, const juce::String& title, const BeatGrid* beats)
{
    const auto channels = trace.getNumChannels();
    constexpr int channelHeight = panelHeight + gainHeight + stepHeight;
    const auto height = titleHeight + channels * channelHeight + axisHeight;
    juce::Image image (juce::Image::RGB, plotWidth, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (label);
    g.setFont (18.0f);
    g.drawText (title, leftMargin, 8, plotWidth - leftMargin - rightMargin, 24, juce::Justification::centredLeft);

    g.setFont (13.0f);
    const auto legend = juce::String ("input (grey), output (orange), 20 ms RMS (lines); green: output over input level; steps: the levels played");
    g.drawText (legend, plotWidth - 820, 8, 800, 24, juce::Justification::centredRight);

    const auto seconds = static_cast<double> (trace.getTotalSamples()) / trace.getSampleRate();
    const auto plotArea = juce::Rectangle<float> (static_cast<float> (leftMargin), 0.0f, static_cast<float> (plotColumns), 0.0f);
    const auto axis = chooseTimeAxis (seconds, plotColumns);
    const auto xOf = [&] (double t) { return plotArea.getX() + plotArea.getWidth() * static_cast<float> (t / seconds); };

    for (int c = 0; c < channels; ++c)
    {
        const auto& in = inputFor (trace, c);
        const auto& out = trace.output[static_cast<size_t> (c)];
        const auto top = titleHeight + c * channelHeight;
        const auto area = plotArea.withY (static_cast<float> (top + 6)).withHeight (static_cast<float> (panelHeight - 12));
        g.setColour (grid);
        g.drawRect (area);
        g.drawHorizontalLine (static_cast<int> (area.getCentreY()), area.getX(), area.getRight());
        // Ticks at 0 and at the very end would lie on the frame.
        for (const auto& tick : axis.ticks)
            if (tick.seconds > 0.0 && tick.seconds < seconds)
                g.drawVerticalLine (static_cast<int> (xOf (tick.seconds)), area.getY(), area.getBottom());

        drawWave (g, in.plot, area, inputWave);
        // Slightly transparent, so that the input still shows where the output covers it; the RMS
        // lines go over both.
        drawWave (g, out.plot, area, outputWave.withAlpha (0.85f));
        drawEnvelope (g, in.plot, area, inputEnvelope);
        drawEnvelope (g, out.plot, area, outputEnvelope);

        const auto lane = plotArea.withY (static_cast<float> (top + panelHeight)).withHeight (static_cast<float> (gainHeight - 10));
        if (beats != nullptr)
            drawBeatGrid (g, *beats, seconds, lane);
        drawGainLaneFrame (g, lane);
        drawGainLine (g, in.plot, out.plot, lane, gainLine);

        const auto stepLane = lane.withY (static_cast<float> (top + panelHeight + gainHeight)).withHeight (static_cast<float> (stepHeight - 10));
        drawStepGrid (g, trace.steps, trace.getTotalSamples(), stepLane);
        if (beats != nullptr)
            drawBeatGrid (g, *beats, seconds, stepLane);
        drawStepLaneFrame (g, stepLane);
        drawStepLevels (g, trace.steps, c, trace.getTotalSamples(), stepLane, c == 0 ? gainLine : rightGainLine, true);

        g.setColour (label);
        g.drawText (channels == 1 ? "Mono" : (c == 0 ? "Left" : "Right"), 4, static_cast<int> (area.getY()), leftMargin - 8, 20,
                    juce::Justification::centredLeft);
    }

    g.setColour (label);
    const auto axisY = titleHeight + channels * channelHeight;
    constexpr int labelWidth = minimumLabelSpacing - 10;
    for (const auto& tick : axis.ticks)
    {
        // Centred on its tick, except at the ends: there it starts at the plot's left edge, clear
        // of the caption, or ends at the picture's right edge.
        auto left = static_cast<int> (xOf (tick.seconds)) - labelWidth / 2;
        auto justification = juce::Justification::centred;
        // A tick at 0 lies at x = 70, so its label would start at 30 and is moved to 68. One at
        // the end lies at 1580, and its label moves from 1540 to 1518, to end at 1598.
        if (left < leftMargin - 2)
        {
            left = leftMargin - 2;
            justification = juce::Justification::centredLeft;
        }
        if (left + labelWidth > plotWidth - 2)
        {
            left = plotWidth - 2 - labelWidth;
            justification = juce::Justification::centredRight;
        }
        g.drawText (tick.label, left, axisY + 4, labelWidth, 20, justification);
    }
    if (axis.caption.isNotEmpty())
        g.drawText (axis.caption, 4, axisY + 4, leftMargin - 20, 20, juce::Justification::centredLeft);

    return image;
}

juce::Image drawLevelOverview (const std::vector<OverviewRow>& rows, const juce::String& title)
{
    const auto height = titleHeight + static_cast<int> (rows.size()) * overviewRowHeight + 8;
    juce::Image image (juce::Image::RGB, plotWidth, height, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (label);
    g.setFont (18.0f);
    g.drawText (title, 8, 8, plotWidth - 16, 24, juce::Justification::centredLeft);
    g.setFont (13.0f);
    g.drawText ("output over input level, 0 dB to -18 dB, and under it the step levels played, 0 to 1; green: left, blue: right",
                plotWidth - 920, 8, 900, 24, juce::Justification::centredRight);

    const auto lane = juce::Rectangle<float> (static_cast<float> (overviewNameWidth + leftMargin), 0.0f, static_cast<float> (overviewColumns),
                                              static_cast<float> (overviewGainHeight - 10));
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const auto top = static_cast<float> (titleHeight + static_cast<int> (r) * overviewRowHeight);
        const auto& trace = rows[r].trace;
        drawGainLaneFrame (g, lane.withY (top));
        // The right channel first, so that the left one stays on top where they meet.
        for (int c = trace.getNumChannels() - 1; c >= 0; --c)
            drawGainLine (g, inputFor (trace, c).overview, trace.output[static_cast<size_t> (c)].overview, lane.withY (top),
                          c == 0 ? gainLine : rightGainLine);

        const auto stepLane = lane.withY (top + static_cast<float> (overviewGainHeight - 6)).withHeight (static_cast<float> (overviewStepHeight - 10));
        drawStepGrid (g, trace.steps, trace.getTotalSamples(), stepLane);
        drawStepLaneFrame (g, stepLane);
        // StepLevels holds a left and a right level and no more, so at most two lines are drawn.
        // Only the left one, painted last, has bars: two sets would blend into each other.
        for (int c = std::min (trace.getNumChannels(), 2) - 1; c >= 0; --c)
            drawStepLevels (g, trace.steps, c, trace.getTotalSamples(), stepLane, c == 0 ? gainLine : rightGainLine, c == 0);

        g.setColour (label);
        g.setFont (15.0f);
        g.drawText (rows[r].name, 8, static_cast<int> (top), overviewNameWidth, static_cast<int> (lane.getHeight()),
                    juce::Justification::centredLeft);
    }

    return image;
}
