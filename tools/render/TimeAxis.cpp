/*
 * Picks the interval and ticks of a time axis from the audio's length and its width in pixels.
 * chooseTimeAxis walks roundIntervals from the shortest up, takes the first that leaves the labels
 * enough room, then counts whole multiples of it from zero. Each tick's text comes from label,
 * which chooses its form by the length of the audio rather than by the tick, so one axis keeps one
 * form.
 */
#include "TimeAxis.h"

#include <cmath>

namespace
{
constexpr double minute = 60.0, hour = 3600.0, day = 86400.0;
constexpr double secondsOnlyUpTo = 3.0 * minute;

/** The round intervals, shortest first. */
std::vector<double> roundIntervals()
{
    std::vector<double> intervals;
    for (double decade = 1.0e-3; decade < 1.0; decade *= 10.0)
        for (const auto step : { 1.0, 2.0, 5.0 })
            intervals.push_back (step * decade);
    for (const auto seconds : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0 })
        intervals.push_back (seconds);
    for (const auto minutes : { 1.0, 2.0, 5.0, 10.0, 15.0, 30.0 })
        intervals.push_back (minutes * minute);
    for (const auto hours : { 1.0, 2.0, 3.0, 6.0, 12.0 })
        intervals.push_back (hours * hour);
    for (double decade = 1.0; decade < 1.0e6; decade *= 10.0)
        for (const auto step : { 1.0, 2.0, 5.0 })
            intervals.push_back (step * decade * day);
    return intervals;
}

juce::String twoDigits (juce::int64 value) { return juce::String (value).paddedLeft ('0', 2); }

juce::String label (double seconds, double interval, double length)
{
    if (length <= secondsOnlyUpTo)
    {
        // The small subtraction keeps rounding noise in the logarithm from adding a decimal: 0.5
        // gives ceil (0.301) = 1 decimal, 0.01 gives 2 and not 3.
        const auto decimals = interval < 1.0 ? juce::jmax (0, static_cast<int> (std::ceil (-std::log10 (interval) - 1.0e-9))) : 0;
        return juce::String (seconds, decimals) + " s";
    }
    const auto whole = static_cast<juce::int64> (std::llround (seconds));
    if (length < hour)
        return juce::String (whole / 60) + ":" + twoDigits (whole % 60);
    return juce::String (whole / 3600) + ":" + twoDigits (whole / 60 % 60) + ":" + twoDigits (whole % 60);
}
} // namespace

TimeAxis chooseTimeAxis (double lengthSeconds, int widthPixels)
{
    TimeAxis axis;
    // Negating the comparison also turns away a NaN length; the axis returned has no ticks.
    if (! (lengthSeconds > 0.0) || widthPixels <= 0)
        return axis;

    // Minutes and seconds show no fraction: from three minutes on, a second is the least step.
    const auto least = lengthSeconds <= secondsOnlyUpTo ? 0.0 : 1.0;
    const auto pixelsPerSecond = static_cast<double> (widthPixels) / lengthSeconds;
    const auto intervals = roundIntervals();
    axis.interval = intervals.back();
    // For 10 s over 1510 pixels, 0.5 s gives 75.5 pixels and is passed over; 1 s gives 151 and is
    // taken.
    for (const auto interval : intervals)
    {
        if (interval >= least && interval * pixelsPerSecond >= minimumLabelSpacing)
        {
            axis.interval = interval;
            break;
        }
    }

    // Whole multiples of the interval, counted, so that no sum of steps drifts off the round values.
    const auto count = static_cast<int> (std::floor (lengthSeconds / axis.interval * (1.0 + 1.0e-12)));
    for (int i = 0; i <= count; ++i)
    {
        const auto seconds = i * axis.interval;
        axis.ticks.push_back ({ seconds, label (seconds, axis.interval, lengthSeconds) });
    }
    axis.caption = lengthSeconds <= secondsOnlyUpTo ? "" : (lengthSeconds < hour ? "m:ss" : "h:mm:ss");
    return axis;
}
