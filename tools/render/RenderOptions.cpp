/*
 * Turns the command line into a RenderOptions or a one-line problem, and holds the --help text.
 * One pass over the arguments fills the options and sets aside file names and --automate changes;
 * after it, combinations and the number of files are checked, and only then are names assigned to
 * input and output. --help and --list-presets leave the pass early, while --version waits for its
 * end. The first failure found ends the parsing. Parameter ids and values are split here but not
 * checked against the plug-in's parameters.
 */
#include "RenderOptions.h"

namespace renderRanges
{
// parseRenderOptions casts an accepted block size to int, so the upper bound must stay within
// int's range and the value whole.
const NumberRange block { "a whole number of samples", 1.0, 8192.0, "512 or 64", true };
const NumberRange tempo { "beats per minute", 1.0, 1000.0, "128 or 97.5" };
const NumberRange start { "a number of quarter notes", -1.0e12, 1.0e12, "64 or 1.5e3" };
const NumberRange automationSeconds { "a time in seconds", 0.0, 1.0e9, "2 or 4.5" };
} // namespace renderRanges

namespace
{
// Splits at the first '=', so a value may itself hold one: "a=b=c" gives the id "a" and the value
// "b=c". Spaces around both parts are trimmed, and an empty part is a failure, as in "=Binary" or
// "mode= ". On failure change may already hold the parts, so callers must not use it.
bool splitAssignment (const juce::String& text, ParameterChange& change)
{
    if (! text.containsChar ('='))
        return false;

    change.parameterId = text.upToFirstOccurrenceOf ("=", false, false).trim();
    change.valueText = text.fromFirstOccurrenceOf ("=", false, false).trim();
    return change.parameterId.isNotEmpty() && change.valueText.isNotEmpty();
}

/** Reads ID=VALUE@SECONDS; on failure sets @p problem to what is wrong with it. */
std::optional<ParameterChange> parseAutomation (const juce::String& text, juce::String& problem)
{
    const auto form = "--automate takes ID=VALUE@SECONDS, such as mode=Binary@2.5, not '" + text + "'";
    ParameterChange change;
    change.argument = text;
    if (! text.containsChar ('@'))
    {
        problem = form + " (no @SECONDS)";
        return std::nullopt;
    }
    if (! splitAssignment (text.upToLastOccurrenceOf ("@", false, false), change))
    {
        problem = form + " (no ID=VALUE before the @)";
        return std::nullopt;
    }

    const auto& range = renderRanges::automationSeconds;
    const auto secondsText = text.fromLastOccurrenceOf ("@", false, false).trim();
    // Parsed first without the range, so that text that is no number, a negative time and a time
    // outside the range each get their own message. The order of the tests matters: the number is
    // read only after the first has ruled out an empty result, and -1 must meet the negative test
    // before the range test.
    const auto seconds = parseNumberText (secondsText);
    juce::String wrong;
    if (! seconds)
        wrong = "--automate " + text + ": '" + secondsText + "' after the @ is not a number; SECONDS " + range.describe();
    else if (*seconds < 0.0)
        wrong = "--automate " + text + ": the time " + secondsText + " is negative; SECONDS counts from the start of the input and "
                + range.describe();
    else if (! range.read (secondsText))
        wrong = "--automate " + text + ": SECONDS " + range.describe() + ", not " + secondsText;
    if (wrong.isNotEmpty())
    {
        problem = wrong;
        return std::nullopt;
    }

    change.seconds = *seconds;
    return change;
}
} // namespace

juce::String renderUsage()
{
    // A raw string: quotes, backslashes and line breaks print as they stand, and the first closing
    // parenthesis followed by a double quote ends it. The limits and defaults in it are typed by
    // hand, so a change to renderRanges, to the defaults in RenderOptions or to an option's rules
    // needs the same change here.
    return R"(Usage:
  ferrolume-render [options] INPUT OUTPUT
  ferrolume-render --demo [options] OUTPUT
  ferrolume-render [--demo | INPUT] [options] --every-preset FOLDER
  ferrolume-render --list-presets

Renders audio offline through Ferrolume. By default the Ferrolume.vst3 installed with this program
is loaded through VST3 hosting (~/.vst3 for a renderer in ~/.local/bin, PREFIX/lib/vst3 for one in
PREFIX/bin, the bundle built beside it for the build tree's), so the result is what a DAW would
get. The output has the input's sample rate and channel count, in the format its name asks for:
OUTPUT.wav is a 32-bit float WAV, OUTPUT.flac a 24-bit FLAC, OUTPUT.aiff or OUTPUT.aif a 24-bit
AIFF. Any length renders in the same memory. Every file is written under a temporary name beside
it and put in place only when complete: a render that fails or is interrupted leaves nothing.

Input: WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo, 22050 to 192000 Hz. A file that holds less
than its header claims is refused, and nothing is ever written over the input.

Options:
  --demo                 render a built-in 8-second stereo 44.1 kHz plucked-string riff
                           ferrolume-render --demo out/riff.wav
  --preset NAME|FILE     start from a factory preset (by name, any letter case) or from any
                         .vstpreset file of Ferrolume; --set options then apply on top
                           --preset "Slow Shimmer"   --preset ~/my-sound.vstpreset
  --list-presets         list the factory presets (takes no other argument)
  --every-preset FOLDER  render through every factory preset into FOLDER/NAME.wav, with
                         FOLDER/NAME.png plots and FOLDER/overview.png of all their levels
                           ferrolume-render --demo --every-preset out/presets
  --set ID=VALUE         set a parameter before the first block (repeatable)
                           continuous parameters (rate, depth, pattern, mix) take 0..1:  --set rate=0.25
                           choices take their label, any letter case:  --set steps=16 --set mode=Difference
                           active and sync take on or off:  --set active=off --set sync=on
  --automate ID=VALUE@SECONDS
                         change a parameter from the first block that starts at or after
                         SECONDS, 0 or more (repeatable, several changes per parameter allowed;
                         a change after the input's last block is warned about)
                           --automate mode=Binary@2 --automate mode=Difference@4.5
  --block N              block size in samples, a whole number from 1 to 8192 (default 512):
                           --block 64
  --tempo BPM            the song's tempo the plug-in sees, 1 to 1000 (default 120)
  --start BEAT           the song position of the first sample, in quarter notes from the
                         song start, -1e12 to 1e12, negative for a pre-roll (default 0); with
                         --set sync=on the steps follow the song:  --set sync=on --tempo 128 --start 64
  --plugin PATH          load another VST3 bundle:  --plugin ~/.vst3/Ferrolume.vst3
  --internal             use the processor built into this program instead of a bundle
  --plot FILE.png        draw input and output waveforms and their RMS envelopes per channel,
                         the output-over-input level and the steps played (each channel's step
                         levels, 0 to 1, a faint line at each change of step), with the song's
                         beats and bars under the lanes when --tempo or --start is given
                           --plot out/riff.png
  --step-lane FILE.csv   write the steps played as text, one line from each block that plays
                         another step or level: seconds,sample,playing,step,left,right
                           --step-lane out/steps.csv
  --quiet                no progress bar
  --verbose              say on stderr which plug-in module is loaded (its full path) and what
                         is written
  --version              the version of Ferrolume this program belongs to, and the plug-in
                         module it loads (with --plugin or --internal: that one)
  --help                 this text

Numbers: digits with an optional point, sign and exponent: 64, +2.5, -0.75, 1e6, 1.5e3.
Parameters: steps (1, 2, 4, 8, 16), rate, depth, pattern, mix (0..1),
            mode (Binary, Analytical, Difference), active (on, off), sync (on, off).
Exit status: 0 on success, 2 for bad input or a file that cannot be written (the message names
the problem), 128 + the signal's number when interrupted (SIGINT, SIGTERM, SIGHUP).
)";
}

std::optional<RenderOptions> parseRenderOptions (const juce::StringArray& arguments, juce::String& problem)
{
    RenderOptions options;
    juce::StringArray files;
    std::vector<ParameterChange> automation;

    for (int i = 0; i < arguments.size(); ++i)
    {
        // A reference to the option's own element: it still names the option after needsValue has
        // moved i on, which the messages in numberFor rely on.
        const auto& argument = arguments[i];
        // Takes the next argument as the value and moves the loop's own i past it, so that the
        // loop does not read it as an option or a file. The value is not examined, which is what
        // lets "--start -4" through although it begins with a dash.
        const auto needsValue = [&] (const char* name) -> std::optional<juce::String> {
            if (i + 1 >= arguments.size())
            {
                problem = juce::String (name) + " needs a value";
                return std::nullopt;
            }
            return arguments[++i];
        };
        const auto numberFor = [&] (const NumberRange& range) -> std::optional<double> {
            const auto value = needsValue (argument.toRawUTF8());
            if (! value)
                return std::nullopt;
            const auto number = range.read (*value);
            if (! number)
                problem = argument + " " + range.describe() + ", not '" + *value + "'";
            return number;
        };

        // Returns at once: later arguments are not looked at and no files are required, but a
        // mistake before --help is still reported instead.
        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
            return options;
        }
        if (argument == "--list-presets")
        {
            if (arguments.size() > 1)
            {
                // Names an argument that is in the way: the second when --list-presets comes
                // first, otherwise the first, so "--quiet --list-presets" reports --quiet.
                problem = "--list-presets takes no other argument, not '" + arguments[i == 0 ? 1 : 0] + "'";
                return std::nullopt;
            }
            options.listPresets = true;
            return options;
        }
        // Only noted here, since a --plugin or --internal that follows must still be read; the
        // files are checked after the loop.
        if (argument == "--version")
            options.showVersion = true;
        else if (argument == "--demo")
            options.demo = true;
        else if (argument == "--internal")
            options.internal = true;
        else if (argument == "--quiet")
            options.quiet = true;
        else if (argument == "--verbose")
            options.verbose = true;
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
            // The name must end in .png in any letter case and have something before it:
            // "out/riff.PNG" is accepted, while "out/.png" has the ending but no name and is
            // refused. createFileWithoutCheckingPath is used because the typed path may be
            // relative, and only its last part is wanted.
            if (! value->endsWithIgnoreCase (".png") || juce::File::createFileWithoutCheckingPath (*value).getFileName().equalsIgnoreCase (".png"))
            {
                problem = "--plot draws a PNG picture: name it FILE.png, not '" + *value + "'";
                return std::nullopt;
            }
            options.plot = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        }
        else if (argument == "--step-lane")
        {
            const auto value = needsValue ("--step-lane");
            if (! value)
                return std::nullopt;
            if (! value->endsWithIgnoreCase (".csv") || juce::File::createFileWithoutCheckingPath (*value).getFileName().equalsIgnoreCase (".csv"))
            {
                problem = "--step-lane writes a CSV table: name it FILE.csv, not '" + *value + "'";
                return std::nullopt;
            }
            options.stepLane = juce::File::getCurrentWorkingDirectory().getChildFile (*value);
        }
        else if (argument == "--block")
        {
            const auto size = numberFor (renderRanges::block);
            if (! size)
                return std::nullopt;
            options.blockSize = static_cast<int> (*size);
        }
        else if (argument == "--tempo" || argument == "--start")
        {
            const bool tempo = argument == "--tempo";
            const auto number = numberFor (tempo ? renderRanges::tempo : renderRanges::start);
            if (! number)
                return std::nullopt;
            (tempo ? options.tempoBpm : options.startQuarters) = *number;
            // Set by the option's presence, not its value: --tempo 120 counts as given though it
            // equals the default.
            options.songGiven = true;
        }
        else if (argument == "--set")
        {
            const auto value = needsValue ("--set");
            if (! value)
                return std::nullopt;
            // seconds keeps its 0.0 here. Changes are appended in the order typed, and a repeated
            // id is kept, not merged.
            ParameterChange change;
            change.argument = *value;
            if (! splitAssignment (*value, change))
            {
                problem = "--set takes ID=VALUE, such as mode=Binary, not '" + *value + "'";
                return std::nullopt;
            }
            options.changes.push_back (change);
        }
        else if (argument == "--automate")
        {
            const auto value = needsValue ("--automate");
            if (! value)
                return std::nullopt;
            const auto change = parseAutomation (*value, problem);
            if (! change)
                return std::nullopt;
            automation.push_back (*change);
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            // This branch must come after the known options, so that what is left with a leading
            // dash is a mistake. A lone "-" has length 1 and falls through to the file names.
            problem = "unknown option '" + argument + "' (see --help)";
            return std::nullopt;
        }
        else
            files.add (argument);
    }

    // Must precede the file count below, which would otherwise demand INPUT and OUTPUT.
    if (options.showVersion)
    {
        if (! files.isEmpty())
        {
            problem = "--version takes no file, not '" + files[0] + "'";
            return std::nullopt;
        }
        return options;
    }

    const auto everyPreset = options.everyPreset != juce::File();
    if (everyPreset && (options.preset.isNotEmpty() || options.plot != juce::File() || options.stepLane != juce::File()))
    {
        problem = "--every-preset makes its own plots and takes no --preset, --plot or --step-lane";
        return std::nullopt;
    }

    // With --every-preset the outputs go into its folder.
    const auto expectedFiles = (options.demo ? 0 : 1) + (everyPreset ? 0 : 1);
    // Two files for a plain render, one with either --demo or --every-preset, none with both. The
    // match must be exact, which keeps the indexing below within files.
    if (files.size() != expectedFiles)
    {
        problem = everyPreset ? (options.demo ? "--demo with --every-preset takes no other file" : "expected one INPUT file (see --help)")
                              : (options.demo ? "--demo takes one output file" : "expected INPUT and OUTPUT (see --help)");
        return std::nullopt;
    }

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (! options.demo)
        options.input = cwd.getChildFile (files[0]);
    // The output is the last name: files[1] after an input, files[0] with --demo. With
    // --every-preset there is none, and with --demo as well the index would be -1.
    if (! everyPreset)
        options.output = cwd.getChildFile (files[expectedFiles - 1]);

    // Stable, so changes at the same time keep the order typed: of mode=Binary@2 and
    // mode=Difference@2 the one typed later comes later.
    std::stable_sort (automation.begin(), automation.end(),
                      [] (const ParameterChange& a, const ParameterChange& b) { return a.seconds < b.seconds; });
    // Appending keeps the whole list in time order: --set entries have time 0 and negative
    // automation times were refused, so a change automated at 0 still follows each --set.
    options.changes.insert (options.changes.end(), automation.begin(), automation.end());
    return options;
}
