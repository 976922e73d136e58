#pragma once

#include "NumberText.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** One parameter change: a parameter id, the value text as the user wrote it, and when. */
struct ParameterChange
{
    juce::String parameterId;
    juce::String valueText;
    double seconds = 0.0;  // 0 for --set: before the first block
    juce::String argument; // as typed, for messages: "mode=Binary@2.5"
};

/** Everything the command line asks for. */
struct RenderOptions
{
    bool showHelp = false;
    bool showVersion = false;
    bool demo = false;
    bool internal = false;
    bool quiet = false;
    bool verbose = false;
    bool listPresets = false;
    juce::String preset;     // a factory preset's name or a .vstpreset path; empty: none
    juce::File everyPreset;  // a folder: render through every factory preset into it
    juce::String pluginPath; // empty: the bundle installed (or built) with this program
    juce::File input, output, plot;
    juce::File stepLane; // --step-lane: the plot's step lane as CSV
    int blockSize = 512;
    double tempoBpm = 120.0;              // the song the plug-in's play head plays
    double startQuarters = 0.0;           // song position of the first sample
    bool songGiven = false;               // --tempo or --start: the plot shows the beat grid
    std::vector<ParameterChange> changes; // --set first, then --automate in time order
};

/** What the numeric options take. */
namespace renderRanges
{
extern const NumberRange block, tempo, start, automationSeconds;
}

/** Parses the arguments after the program name; on failure returns the one-line problem. */
std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments, juce::String& problem);

/** The text of --help. */
juce::String renderUsage();
