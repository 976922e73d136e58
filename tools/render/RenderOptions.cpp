#include "RenderOptions.h"

namespace
{
constexpr int minimumBlockSize = 1;
constexpr int maximumBlockSize = 8192;

bool splitAssignment (const juce::String& text, ParameterChange& change)
{
    if (! text.containsChar ('='))
        return false;

    change.parameterId = text.upToFirstOccurrenceOf ("=", false, false).trim();
    change.valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();
    return change.parameterId.isNotEmpty() && change.valueText.isNotEmpty();
}

bool parseSeconds (const juce::String& text, double& seconds)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
        return false;
    seconds = trimmed.getDoubleValue();
    return true;
}
/** A plain decimal number, with an optional leading minus: "128", "-2.5", "64.25". */
std::optional<double> parseSongNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;
    if (digits.isEmpty() || ! digits.containsOnly ("0123456789.") || digits.indexOfChar ('.') != digits.lastIndexOfChar ('.')
        || digits == ".")
        return std::nullopt;
    return trimmed.getDoubleValue();
}
} // namespace

juce::String renderUsage()
{
    return R"(Usage:
  ferrolume-render [options] INPUT OUTPUT
  ferrolume-render --demo [options] OUTPUT
  ferrolume-render [--demo | INPUT] [options] --every-preset FOLDER
  ferrolume-render --list-presets

Renders audio offline through Ferrolume. By default the built Ferrolume.vst3 is loaded through
VST3 hosting, so the result is what a DAW would get. The output has the input's sample rate and
channel count, in the format its name asks for: OUTPUT.wav is a 32-bit float WAV, OUTPUT.flac a
24-bit FLAC, OUTPUT.aiff or OUTPUT.aif a 24-bit AIFF. Any length renders in the same memory.

Input: WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo, 22050 to 192000 Hz. A file that holds less
than its header claims is refused, and nothing is ever written over the input.

Options:
  --demo                 render a built-in 8-second stereo 44.1 kHz plucked-string riff
                           ferrolume-render --demo out/riff.wav
  --preset NAME|FILE     start from a factory preset (by name, any letter case) or from any
                         .vstpreset file of Ferrolume; --set options then apply on top
                           --preset "Slow Shimmer"   --preset ~/my-sound.vstpreset
  --list-presets         list the factory presets
  --every-preset FOLDER  render through every factory preset into FOLDER/NAME.wav, with
                         FOLDER/NAME.png plots and FOLDER/overview.png of all their levels
                           ferrolume-render --demo --every-preset out/presets
  --set ID=VALUE         set a parameter before the first block (repeatable)
                           continuous parameters (rate, depth, pattern, mix) take 0..1:  --set rate=0.25
                           choices take their label, any letter case:  --set steps=16 --set mode=Difference
                           active and sync take on or off:  --set active=off --set sync=on
  --automate ID=VALUE@SECONDS
                         change a parameter from the first block that starts at or after
                         SECONDS (repeatable, several changes per parameter allowed)
                           --automate mode=Binary@2 --automate mode=Difference@4.5
  --block N              block size, 1 to 8192 (default 512):  --block 64
  --tempo BPM            the song's tempo the plug-in sees, 1 to 1000 (default 120)
  --start BEAT           the song position of the first sample, in quarter notes from the
                         song start, negative for a pre-roll (default 0); with --set sync=on
                         the steps follow the song:  --set sync=on --tempo 128 --start 64
  --plugin PATH          load another VST3 bundle:  --plugin ~/.vst3/Ferrolume.vst3
  --internal             use the processor built into this program instead of a bundle
  --plot FILE.png        draw input and output waveforms and their RMS envelopes per channel,
                         with the song's beats and bars under the level when --tempo or --start
                         is given
                           --plot out/riff.png
  --quiet                no progress bar
  --version              the version of Ferrolume this program belongs to
  --help                 this text

Parameters: steps (1, 2, 4, 8, 16), rate, depth, pattern, mix (0..1),
            mode (Binary, Analytical, Difference), active (on, off), sync (on, off).
Exit status: 0 on success, 2 for bad input (the message names the problem).
)";
}

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments, juce::String& problem)
{
    RenderOptions options;
    juce::StringArray files;
    std::vector<ParameterChange> automation;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        const auto needsValue = [&] (const char* name) -> std::optional<juce::String> {
            if (i + 1 >= arguments.size())
            {
                problem = juce::String (name) + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };

        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
            return options;
        }
        if (argument == "--version")
        {
            options.showVersion = true;
            return options;
        }
        if (argument == "--list-presets")
        {
            options.listPresets = true;
            return options;
        }
        if (argument == "--demo")
            options.demo = true;
        else if (argument == "--internal")
            options.internal = true;
        else if (argument == "--quiet")
            options.quiet = true;
        else if (argument == "--plugin")
        {
            const auto value = needsValue ("--plugin");
            if (! value)
                return std::nullopt;
            options.pluginPath = *value;
        }
        else if (argument == "--preset")
        {
            const auto value = needsValue ("--preset");
            if (! value)
                return std::nullopt;
            options.preset = *value;
        }
        else if (argument == "--every-preset")
        {
            const auto value = needsValue ("--every-preset");
            if (! value)
                return std::nullopt;
            options.everyPreset = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        }
        else if (argument == "--plot")
        {
            const auto value = needsValue ("--plot");
            if (! value)
                return std::nullopt;
            options.plot = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        }
        else if (argument == "--block")
        {
            const auto value = needsValue ("--block");
            if (! value)
                return std::nullopt;
            const auto size = value->getIntValue();
            if (! value->trim().containsOnly ("0123456789") || size < minimumBlockSize || size > maximumBlockSize)
            {
                problem = "--block takes a whole number from 1 to 8192, not '" + *value + "'";
                return std::nullopt;
            }
            options.blockSize = size;
        }
        else if (argument == "--tempo" || argument == "--start")
        {
            const auto value = needsValue (argument.toRawUTF8());
            if (! value)
                return std::nullopt;
            const auto number = parseSongNumber (*value);
            const bool tempo = argument == "--tempo";
            if (! number || (tempo && (*number < 1.0 || *number > 1000.0)))
            {
                problem = tempo ? "--tempo takes beats per minute from 1 to 1000, not '" + *value + "'"
                                : "--start takes a song position in quarter notes, not '" + *value + "'";
                return std::nullopt;
            }
            (tempo ? options.tempoBpm : options.startQuarters) = *number;
            options.songGiven = true;
        }
        else if (argument == "--set")
        {
            const auto value = needsValue ("--set");
            if (! value)
                return std::nullopt;
            ParameterChange change;
            if (! splitAssignment (*value, change))
            {
                problem = "--set takes ID=VALUE, not '" + *value + "'";
                return std::nullopt;
            }
            options.changes.push_back (change);
        }
        else if (argument == "--automate")
        {
            const auto value = needsValue ("--automate");
            if (! value)
                return std::nullopt;
            ParameterChange change;
            const auto assignment = value->upToLastOccurrenceOf ("@", false, false);
            if (! value->containsChar ('@') || ! splitAssignment (assignment, change)
                || ! parseSeconds (value->fromLastOccurrenceOf ("@", false, false), change.seconds))
            {
                problem = "--automate takes ID=VALUE@SECONDS, not '" + *value + "'";
                return std::nullopt;
            }
            automation.push_back (change);
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            problem = "unknown option '" + argument + "' (see --help)";
            return std::nullopt;
        }
        else
            files.add (argument);
    }

    const auto everyPreset = options.everyPreset != juce::File();
    if (everyPreset && (options.preset.isNotEmpty() || options.plot != juce::File()))
    {
        problem = "--every-preset makes its own plots and takes no --preset";
        return std::nullopt;
    }

    // With --every-preset the outputs go into its folder.
    const auto expectedFiles = (options.demo ? 0 : 1) + (everyPreset ? 0 : 1);
    if (files.size() != expectedFiles)
    {
        problem = everyPreset ? (options.demo ? "--demo with --every-preset takes no other file" : "expected one INPUT file (see --help)")
                              : (options.demo ? "--demo takes one output file" : "expected INPUT and OUTPUT (see --help)");
        return std::nullopt;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (! options.demo)
        options.input = cwd.getChildFile (files[0]);
    if (! everyPreset)
        options.output = cwd.getChildFile (files[expectedFiles - 1]);

    std::stable_sort (automation.begin(), automation.end(),
                      [] (const ParameterChange& a, const ParameterChange& b) { return a.seconds < b.seconds; });
    options.changes.insert (options.changes.end(), automation.begin(), automation.end());
    return options;
}
