// ferrolume-render: renders audio offline through Ferrolume, by default through the VST3 bundle
// exactly as a DAW would. See --help.

#include "DemoRiff.h"
#include "FactoryPresetFiles.h"
#include "InputAudio.h"
#include "OutputAudio.h"
#include "ParameterResolver.h"
#include "PendingFile.h"
#include "PluginLoader.h"
#include "RenderFailure.h"
#include "RenderOptions.h"
#include "SongPlayHead.h"
#include "Vst3PresetLoading.h"
#include "VstPresetFile.h"
#include "WaveformPlot.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Exit code for every Failure that reaches main, whether it comes from the arguments or from the
// render; a completed run returns 0.
constexpr int badInput = 2;

using Failure = RenderFailure;

/** Nothing the renderer writes may land on the input: the user's recording stays as it is. */
void checkIsNotInput (const juce::File& written, const juce::File& input)
{
    if (input != juce::File() && isSameFile (written, input))
        throw Failure { written.getFullPathName() + " is the input file: choose another name for what is written" };
}

// A line on stderr that is redrawn in place, and only when the whole percentage has changed, so
// calling update for every block costs little. render switches it off when quiet is set or stderr
// is not a terminal.
class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : shown (enabled) {}

    void update (double fraction)
    {
        if (! shown)
            return;
        const auto percent = juce::roundToInt (fraction * 100.0);
        // lastPercent starts at -1, so that 0 % is drawn too. The same test keeps the closing
        // newline to one: rounding can reach 100 before the last block, and later calls then stop
        // here.
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        setProgressLineOpen (percent < 100);
        // 37 % fills 37 * 40 / 100 = 14 places and leaves 26 blank. The carriage return puts each
        // state over the one before; only 100 ends the line.
        const auto filled = percent * width / 100;
        std::fprintf (stderr, "\rrendering [%s%s] %3d%%", std::string (static_cast<size_t> (filled), '#').c_str(),
                      std::string (static_cast<size_t> (width - filled), ' ').c_str(), percent);
        if (percent == 100)
            std::fprintf (stderr, "\n");
        std::fflush (stderr);
    }

private:
    static constexpr int width = 40;
    bool shown;
    int lastPercent = -1;
};

// One --automate change, resolved: index counts in the processor's own parameter list, and seconds
// run from the start of the input.
struct ScheduledChange
{
    int index;
    float normalisedValue;
    double seconds;
};

/** A preset file's bytes, checked to be a whole preset of this plug-in. */
struct Preset
{
    juce::String name;
    juce::MemoryBlock file;
    vstPresetFile::Contents contents;
};

// Problem texts have to read on from "NAME is", as the message here is built. The bytes are kept
// beside the parsed contents because a VST3 instance is given the whole file and the built-in
// processor a part of the contents.
Preset checkedPreset (const juce::String& name, juce::MemoryBlock file)
{
    juce::String problem;
    auto contents = vstPresetFile::read (file, factoryPresetFiles::vst3ComponentClass(), problem);
    if (! contents)
        throw Failure { name + " is " + problem };
    return { name, std::move (file), std::move (*contents) };
}

/** A factory preset by name (any letter case), else a .vstpreset file. */
Preset findPreset (const juce::String& nameOrPath)
{
    // Factory names come first, so a file of the same name needs a path, such as ./NAME, to be
    // reached.
    if (const auto* factory = findTessaryFactoryPreset (nameOrPath.toRawUTF8()))
        return checkedPreset (factory->name, factoryPresetFiles::vst3PresetFor (*factory));

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    if (! file.existsAsFile())
    {
        // Only the wording of the failure depends on this guess: text with a slash or the
        // .vstpreset ending is reported as a missing file, anything else as an unknown factory
        // name.
        const auto looksLikePath = nameOrPath.containsChar ('/') || nameOrPath.endsWithIgnoreCase (".vstpreset");
        throw Failure { looksLikePath ? "no preset file " + file.getFullPathName()
                                      : "no factory preset named '" + nameOrPath + "' (see --list-presets)" };
    }

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        throw Failure { "cannot read " + file.getFullPathName() };
    return checkedPreset (file.getFileName(), std::move (bytes));
}

void listPresets()
{
    for (const auto& preset : tessaryFactoryPresets())
    {
        const auto steps = juce::String (preset.steps) + (juce::String (preset.steps) == "1" ? " step" : " steps");
        std::printf ("%-18s %-11s %8s  %-5s %s\n", preset.name, preset.mode, steps.toRawUTF8(), preset.clockText(), preset.description);
    }
}

/** Hands a preset to the plug-in as a host does: a VST3 instance reads the file itself, the
    built-in processor gets its own block from the component state. */
void applyPreset (juce::AudioProcessor& plugin, bool internal, const Preset& preset)
{
    // internal describes the processor given here, not the render: render passes true for the
    // companion of a VST3 instance, which takes its state this way too.
    if (internal)
    {
        const auto state = factoryPresetFiles::processorStateWithin (preset.contents.componentState);
        plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        return;
    }

    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&plugin);
    if (instance == nullptr || ! loadVst3Preset (*instance, preset.file))
        throw Failure { "the plug-in refused the preset " + preset.name };
}

/** The plug-in module a render loads, by its full path, or the processor built in. */
juce::String pluginText (const RenderOptions& options)
{
    if (options.internal)
        return "the processor built into this program";
    const auto bundle = chosenBundle (options.pluginPath);
    const auto module = moduleInBundle (bundle);
    // A missing module is reported in the text and not thrown, so --version still answers without
    // a plug-in.
    if (module.existsAsFile())
        return module.getFullPathName();
    return module.getFullPathName() + " (not there: no plug-in bundle at " + bundle.getFullPathName() + ")";
}

/** Where the steps the plug-in plays are read: the built-in processor itself, or beside a VST3
    instance (whose step display stays inside it) a built-in processor of its own, fed the same
    blocks, parameters, preset and song, whose audio is dropped. The engine is deterministic, so
    both play the same steps. */
class StepSource
{
public:
    // The companion is owned here, while pedal only points to it or to the plug-in, so with
    // internal the plug-in has to outlive this object. A processor of another type has no step
    // display to read and ends the render.
    StepSource (juce::AudioProcessor& plugin, bool internal)
    {
        if (! internal)
            companion.reset (createPluginFilter());
        pedal = dynamic_cast<PedalPluginProcessor*> (internal ? &plugin : companion.get());
        if (pedal == nullptr)
            throw Failure { "the built-in processor shows no steps" };
    }

    /** The processor the plug-in's settings also go to, beside the plug-in; null when it is the plug-in. */
    juce::AudioProcessor* getCompanion() const noexcept { return companion.get(); }

    // To be called before the plug-in processes the block, since that writes the output over the
    // input the companion needs. The companion works on a copy for the same reason: its own output
    // must not reach the plug-in.
    void process (const juce::AudioBuffer<float>& block)
    {
        if (companion == nullptr)
            return;
        copy.makeCopyOf (block, true);
        midi.clear();
        companion->processBlock (copy, midi);
    }

    /** What the block that has just been processed played. */
    StepLevels read (juce::int64 blockStart)
    {
        pedal->readStepDisplay (frame); // keeps the last frame when none is new
        StepLevels levels;
        levels.sample = blockStart;
        // While nothing plays, step and levels stay 0, whatever the frame last held.
        levels.playing = frame.playing && frame.numLights > 0;
        if (levels.playing)
        {
            const auto light = static_cast<size_t> (juce::jlimit (0, StepDisplayFrame::maxLights - 1, frame.currentLight));
            levels.step = frame.currentLight;
            levels.left = frame.levels[0][light];
            levels.right = frame.levels[1][light];
        }
        return levels;
    }

private:
    std::unique_ptr<juce::AudioProcessor> companion;
    PedalPluginProcessor* pedal = nullptr;
    juce::AudioBuffer<float> copy;
    juce::MidiBuffer midi;
    StepDisplayFrame frame;
};

/** Renders @p input from its start through a new instance of the plug-in, started from @p preset
    when there is one, with the scheduled changes applied on top, block by block into @p output,
    gathering what the pictures need in @p trace, the steps played among it. */
void render (const RenderOptions& options, InputAudio& input, const Preset* preset, const std::vector<ScheduledChange>& schedule,
             OutputAudio& output, RenderTrace& trace)
{
    juce::String problem;
    const auto channels = input.getNumChannels();
    const auto sampleRate = input.getSampleRate();
    const auto bundle = chosenBundle (options.pluginPath);
    auto plugin = loadFerrolume (options.internal, bundle, sampleRate, options.blockSize, problem);
    if (plugin == nullptr)
        throw Failure { problem };
    static bool told = false;
    if (options.verbose && ! std::exchange (told, true))
        std::fprintf (stderr, "ferrolume-render: plug-in %s\n", pluginText (options).toRawUTF8());

    StepSource steps (*plugin, options.internal);
    auto* companion = steps.getCompanion();

    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    // The layout is settled before prepareToPlay, which sets the processors up for it. The
    // companion has to accept the same one, or it could not be fed the same blocks.
    if (! plugin->setBusesLayout (buses) || (companion != nullptr && ! companion->setBusesLayout (buses)))
        throw Failure { "the plug-in refused a " + juce::String (channels) + "-channel layout" };

    SongPlayHead playHead (options.tempoBpm, options.startQuarters, sampleRate);
    // Both follow the same play head, rate and block size; otherwise the companion's steps could
    // drift from what is heard. companion is null with the built-in processor, hence the check.
    for (auto* processor : { plugin.get(), companion })
    {
        if (processor == nullptr)
            continue;
        processor->setPlayHead (&playHead);
        processor->setRateAndBufferSizeDetails (sampleRate, options.blockSize);
        processor->prepareToPlay (sampleRate, options.blockSize);
    }
    // The preset goes in before the first block, so that a change scheduled for 0 s comes after it
    // and wins.
    if (preset != nullptr)
    {
        applyPreset (*plugin, options.internal, *preset);
        if (companion != nullptr)
            applyPreset (*companion, true, *preset);
    }

    const auto& parameters = plugin->getParameters();
    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::MidiBuffer midi;
    ProgressBar progress (! options.quiet && isatty (STDERR_FILENO));
    size_t nextChange = 0;
    const auto total = input.getLength();
    input.rewind();

    for (juce::int64 start = 0; start < total; start += options.blockSize)
    {
        // Changes reach the plug-in as a host sends them: normalised values, at block starts.
        const auto blockStartSeconds = static_cast<double> (start) / sampleRate;
        // The schedule has to be in order of time, as the loop stops at the first change still
        // ahead. A change at 1 s, at 48 kHz in blocks of 512, takes effect at sample 48128, the
        // first block start not before it. Several due at once are sent in their order.
        for (; nextChange < schedule.size() && schedule[nextChange].seconds <= blockStartSeconds; ++nextChange)
        {
            if (auto* parameter = parameters[schedule[nextChange].index])
                parameter->setValueNotifyingHost (schedule[nextChange].normalisedValue);
            if (companion != nullptr)
                if (auto* parameter = companion->getParameters()[schedule[nextChange].index])
                    parameter->setValueNotifyingHost (schedule[nextChange].normalisedValue);
        }

        // The last block takes what is left: of 1000 samples in blocks of 512, 488. Resizing
        // within the storage already held avoids an allocation.
        const auto length = static_cast<int> (std::min<juce::int64> (options.blockSize, total - start));
        block.setSize (channels, length, false, false, true);
        input.read (block, length);
        // The order matters from here: the input is traced and given to the companion while block
        // still holds it, processBlock then puts the output in its place, and the steps are read
        // once both have played. The play head moves on after that, so both see the same position
        // for this block.
        trace.addInput (block, length);
        steps.process (block);
        plugin->processBlock (block, midi);
        trace.addOutput (block, length);
        trace.steps.add (steps.read (start));
        output.write (block, length);
        playHead.advance (length);
        progress.update (static_cast<double> (start + length) / static_cast<double> (total));
    }

    for (auto* processor : { plugin.get(), companion })
    {
        if (processor == nullptr)
            continue;
        processor->releaseResources();
        // playHead is a local declared after the plug-in and so destroyed before it; the pointer
        // must not stay behind.
        processor->setPlayHead (nullptr);
    }
}

juce::String inputName (const RenderOptions& options)
{
    return options.demo ? juce::String ("demo riff") : options.input.getFileName();
}

/** Writes @p image into @p file as a PNG and completes it on disk. */
void writePng (const juce::Image& image, PendingFile& file)
{
    const auto encoded = juce::PNGImageFormat().writeImageToStream (image, file.getStream());
    // A stream failure is reported first, as a full disk can also make the encoder fail, and the
    // message about encoding would hide the cause.
    file.throwIfStreamFailed();
    if (! encoded)
        throw Failure { "cannot encode the picture " + file.getDestination().getFullPathName() };
    file.finish();
}

void tell (const RenderOptions& options, const juce::String& text)
{
    if (options.verbose)
        std::fprintf (stderr, "ferrolume-render: %s\n", text.toRawUTF8());
}

/** Warns about changes that come after the input's last block: no block starts at or after them,
    so they change nothing. */
void warnAboutLateChanges (const RenderOptions& options, const InputAudio& input)
{
    // Whole blocks by integer division: 1000 samples in blocks of 512 have the last start at 999 /
    // 512 * 512 = 512. The - 1 matters for exact multiples: with 1024 samples the last block also
    // starts at 512, and none starts at 1024.
    const auto lastBlockStart = static_cast<double> ((input.getLength() - 1) / options.blockSize * options.blockSize) / input.getSampleRate();
    const auto length = static_cast<double> (input.getLength()) / input.getSampleRate();
    // Times lose their trailing zeros and then the point: 1.500000 becomes 1.5 and 2.000000
    // becomes 2.
    for (const auto& change : options.changes)
        if (change.seconds > lastBlockStart)
            std::fprintf (stderr, "ferrolume-render: warning: --automate %s comes after the input's last block (the input is %s s long, its last block of %d starts at %s s) and changes nothing\n",
                          change.argument.toRawUTF8(), juce::String (length, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".").toRawUTF8(), options.blockSize,
                          juce::String (lastBlockStart, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".").toRawUTF8());
}

/** Renders through every factory preset into the folder: NAME.wav, NAME.png and overview.png,
    replacing those files (all together, once every one is complete) and leaving every other file
    of the folder alone. */
void renderEveryPreset (const RenderOptions& options, InputAudio& input, const std::vector<ScheduledChange>& schedule)
{
    const auto& folder = options.everyPreset;
    // Makes the last level of the path only; a missing parent is a failure.
    if (! folder.isDirectory() && ::mkdir (folder.getFullPathName().toRawUTF8(), 0777) != 0)
        throw Failure { "cannot create the folder " + folder.getFullPathName() + ": " + juce::String::fromUTF8 (std::strerror (errno)) };
    const auto overviewFile = folder.getChildFile ("overview.png");

    // Held by pointer, so that each file keeps its address while the vectors grow, and held until
    // the end, since the files are put in place together by commit.
    std::vector<std::unique_ptr<OutputAudio>> outputs;
    std::vector<std::unique_ptr<PendingFile>> pictures;
    std::vector<OverviewRow> rows;
    for (const auto& factory : tessaryFactoryPresets())
    {
        const auto preset = checkedPreset (factory.name, factoryPresetFiles::vst3PresetFor (factory));
        outputs.push_back (std::make_unique<OutputAudio> (folder.getChildFile (preset.name + ".wav"), input.getSampleRate(), input.getNumChannels(), input.getLength()));
        pictures.push_back (std::make_unique<PendingFile> (folder.getChildFile (preset.name + ".png")));
        RenderTrace trace (input.getNumChannels(), input.getLength(), input.getSampleRate());
        // render rewinds the input, so each preset hears it from the start.
        render (options, input, &preset, schedule, *outputs.back(), trace);
        outputs.back()->finish();
        writePng (drawWaveformPlot (trace, "Ferrolume \"" + preset.name + "\": " + inputName (options) + " -> " + preset.name + ".wav"),
                  *pictures.back());
        // Moved only after the plot is drawn from it. What is kept per preset depends on the
        // column counts and the steps played, not on the samples, so long inputs do not pile up in
        // memory.
        rows.push_back ({ preset.name, std::move (trace) });
    }

    PendingFile overview (overviewFile);
    writePng (drawLevelOverview (rows, "Ferrolume factory presets: " + inputName (options)), overview);

    std::vector<PendingFile*> files { &overview };
    for (auto& output : outputs)
        files.push_back (&output->getFile());
    for (auto& picture : pictures)
        files.push_back (picture.get());
    // Every file is complete by now; a failure in any render or picture leaves before this point.
    PendingFile::commit (files);
    tell (options, "wrote " + juce::String (files.size()) + " files into " + folder.getFullPathName());
}

/** Throws unless the --every-preset folder can be written, or made where it is missing. */
void checkEveryPresetFolder (const juce::File& folder)
{
    if (folder.existsAsFile())
        throw Failure { folder.getFullPathName() + " is not a folder (--every-preset writes into it)" };
    // An existing folder is tested through a file in it, a missing one through its own path, since
    // then it is the folder that has to be created.
    checkDestination (folder.isDirectory() ? folder.getChildFile ("overview.png") : folder, "--every-preset");
}

// Does the whole job in an order that puts cheap failures first: arguments, then presets and
// destinations, then the input, then the render. Help, version and the preset list return before
// the other options are looked at. Failures leave as exceptions, and files are put in place at the
// very end, after everything is rendered, drawn and written.
int run (const juce::StringArray& arguments)
{
    juce::String problem;
    const auto options = parseRenderOptions (arguments, problem);
    if (! options)
        throw Failure { problem };

    if (options->showHelp)
    {
        std::printf ("%s", renderUsage().toRawUTF8());
        return 0;
    }

    if (options->showVersion)
    {
        std::printf ("ferrolume-render %s\nplug-in: %s\n", FERROLUME_VERSION, pluginText (*options).toRawUTF8());
        return 0;
    }

    if (options->listPresets)
    {
        listPresets();
        return 0;
    }

    // Everything the user typed is checked before any work is done.
    const ParameterResolver resolver (createTessaryDescriptor());
    // The resolved index is used in render on the plug-in's and the companion's parameter lists,
    // so the descriptor has to list the parameters in the same order as both.
    std::vector<ScheduledChange> schedule;
    for (const auto& change : options->changes)
    {
        const auto resolved = resolver.resolve (change.parameterId, change.valueText, problem);
        if (! resolved)
            throw Failure { problem };
        schedule.push_back ({ resolved->index, resolved->normalisedValue, change.seconds });
    }

    std::optional<Preset> preset;
    if (options->preset.isNotEmpty())
        preset = findPreset (options->preset);

    const auto everyPreset = options->everyPreset != juce::File();
    // Rendering every preset writes a set of files with fixed names, so each of those is tested
    // against the input; the single output's name is not used then.
    if (everyPreset)
    {
        checkEveryPresetFolder (options->everyPreset);
        for (const auto& factory : tessaryFactoryPresets())
            for (const auto* extension : { ".wav", ".png" })
                checkIsNotInput (options->everyPreset.getChildFile (juce::String (factory.name) + extension), options->input);
        checkIsNotInput (options->everyPreset.getChildFile ("overview.png"), options->input);
    }
    else
    {
        OutputAudio::checkName (options->output);
        checkIsNotInput (options->output, options->input);
        checkDestination (options->output, "output");
    }
    if (options->plot != juce::File())
    {
        checkIsNotInput (options->plot, options->input);
        if (isSameFile (options->plot, options->output) || options->plot == options->output)
            throw Failure { "the plot and the output are both " + options->output.getFullPathName() };
        checkDestination (options->plot, "plot");
    }
    if (options->stepLane != juce::File())
    {
        checkIsNotInput (options->stepLane, options->input);
        for (const auto& other : { options->output, options->plot })
            if (isSameFile (options->stepLane, other) || options->stepLane == other)
                throw Failure { "the step lane and another file written are both " + options->stepLane.getFullPathName() };
        checkDestination (options->stepLane, "step lane");
    }

    const auto input = options->demo ? inputFromMemory (makeDemoRiff(), demoRiffSampleRate) : openInputFile (options->input);
    if (! options->demo)
        tell (*options, "input " + options->input.getFullPathName() + ": " + juce::String (input->getNumChannels()) + " channels, "
                            + juce::String (input->getSampleRate()) + " Hz, " + juce::String (input->getLength()) + " samples");
    warnAboutLateChanges (*options, *input);

    // From here on an interruption removes what is unfinished.
    removePendingFilesOnInterruption();

    if (everyPreset)
    {
        renderEveryPreset (*options, *input, schedule);
        return 0;
    }

    // Both files exist under their temporary names before the render starts.
    OutputAudio output (options->output, input->getSampleRate(), input->getNumChannels(), input->getLength());
    std::unique_ptr<PendingFile> plot;
    if (options->plot != juce::File())
        plot = std::make_unique<PendingFile> (options->plot);
    std::unique_ptr<PendingFile> stepLane;
    if (options->stepLane != juce::File())
        stepLane = std::make_unique<PendingFile> (options->stepLane);

    RenderTrace trace (input->getNumChannels(), input->getLength(), input->getSampleRate());
    render (*options, *input, preset ? &*preset : nullptr, schedule, output, trace);
    output.finish();

    std::vector<PendingFile*> files { &output.getFile() };
    if (plot != nullptr)
    {
        // The beats are handed over only when songGiven is set, though tempo and start have values
        // either way.
        const BeatGrid beats { options->tempoBpm, options->startQuarters };
        writePng (drawWaveformPlot (trace, "Ferrolume: " + inputName (*options) + " -> " + options->output.getFileName(), options->songGiven ? &beats : nullptr),
                  *plot);
        files.push_back (plot.get());
    }
    if (stepLane != nullptr)
    {
        stepLane->getStream().writeText (trace.steps.toCsv (input->getSampleRate()), false, false, nullptr);
        stepLane->throwIfStreamFailed();
        stepLane->finish();
        files.push_back (stepLane.get());
    }
    // One commit for all, after the last has been completed, so a plot or step lane that fails
    // does not leave a new output beside an old picture.
    PendingFile::commit (files);
    for (const auto* file : files)
        tell (*options, "wrote " + file->getDestination().getFullPathName());
    return 0;
}
} // namespace
int main (int argc, char* argv[])
{
    // Has to outlive the whole run: JUCE's plug-in hosting relies on the message manager it sets
    // up.
    const juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (arguments);
    }
    catch (const Failure& failure)
    {
        std::fprintf (stderr, "ferrolume-render: %s\n", failure.message.toRawUTF8());
        return badInput;
    }
}
