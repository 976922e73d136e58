#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The ticks of a plot's time axis: a round interval (1, 2 or 5 times a power of ten below a
    second; 1, 2, 5, 10, 15 and 30 seconds; 1, 2, 5, 10, 15 and 30 minutes; 1, 2, 3, 6 and 12 hours;
    then days), the shortest whose labels keep a readable distance apart over the width, from 0 to
    the end. Up to three minutes the labels are seconds ("45 s", "2.5 s"), then minutes and
    seconds ("12:30") and from an hour on hours, minutes and seconds ("1:05:00"); the caption
    names the form. */
struct TimeAxis
{
    double interval = 1.0; // seconds
    struct Tick
    {
        double seconds;
        juce::String label;
    };
    std::vector<Tick> ticks;
    juce::String caption; // "m:ss" or "h:mm:ss"; none for labels in seconds, which say "s"
};

/** The axis of @p lengthSeconds of audio drawn over @p widthPixels. */
TimeAxis chooseTimeAxis (double lengthSeconds, int widthPixels);

/** The least distance between two labels' centres, in pixels: room for the longest label
    ("10:00:00") and a gap. */
constexpr int minimumLabelSpacing = 90;
