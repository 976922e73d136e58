// ferrolume-render: renders audio offline through Ferrolume, by default through the VST3 bundle
// exactly as a DAW would. See --help.

#include "DemoRiff.h"
#include "FactoryPresetFiles.h"
#include "InputAudio.h"
#include "OutputAudio.h"
#include "ParameterResolver.h"
#include "PluginLoader.h"
#include "RenderFailure.h"
#include "RenderOptions.h"
#include "SongPlayHead.h"
#include "Vst3PresetLoading.h"
#include "VstPresetFile.h"
#include "WaveformPlot.h"

#include "pedals/tessary/TessaryDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int badInput = 2;

using Failure = RenderFailure;

void checkWritableFolder (const juce::File& file, const char* what)
{
    if (! file.getParentDirectory().isDirectory())
        throw Failure { juce::String ("the ") + what + " folder " + file.getParentDirectory().getFullPathName() + " does not exist" };
}

/** Nothing the renderer writes may land on the input: the user's recording stays as it is. */
void checkIsNotInput (const juce::File& written, const juce::File& input)
{
    if (input != juce::File() && isSameFile (written, input))
        throw Failure { written.getFullPathName() + " is the input file: choose another name for what is written" };
}

class ProgressBar
{
public:
    explicit ProgressBar (bool enabled) : shown (enabled) {}

    void update (double fraction)
    {
        if (! shown)
            return;
        const auto percent = juce::roundToInt (fraction * 100.0);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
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
    if (const auto* factory = findTessaryFactoryPreset (nameOrPath.toRawUTF8()))
        return checkedPreset (factory->name, factoryPresetFiles::vst3PresetFor (*factory));

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrPath);
    if (! file.existsAsFile())
    {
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

/** Renders @p input from its start through a new instance of the plug-in, started from @p preset
    when there is one, with the scheduled changes applied on top, block by block into @p output,
    gathering what the pictures need in @p trace. */
void render (const RenderOptions& options, InputAudio& input, const Preset* preset, const std::vector<ScheduledChange>& schedule,
             OutputAudio& output, RenderTrace& trace)
{
    juce::String problem;
    const auto channels = input.getNumChannels();
    const auto sampleRate = input.getSampleRate();
    const auto bundle = options.pluginPath.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (options.pluginPath)
                                                        : defaultBundle();
    auto plugin = loadFerrolume (options.internal, bundle, sampleRate, options.blockSize, problem);
    if (plugin == nullptr)
        throw Failure { problem };

    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    if (! plugin->setBusesLayout (buses))
        throw Failure { "the plug-in refused a " + juce::String (channels) + "-channel layout" };

    SongPlayHead playHead (options.tempoBpm, options.startQuarters, sampleRate);
    plugin->setPlayHead (&playHead);
    plugin->setRateAndBufferSizeDetails (sampleRate, options.blockSize);
    plugin->prepareToPlay (sampleRate, options.blockSize);
    if (preset != nullptr)
        applyPreset (*plugin, options.internal, *preset);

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
        for (; nextChange < schedule.size() && schedule[nextChange].seconds <= blockStartSeconds; ++nextChange)
            if (auto* parameter = parameters[schedule[nextChange].index])
                parameter->setValueNotifyingHost (schedule[nextChange].normalisedValue);

        const auto length = static_cast<int> (std::min<juce::int64> (options.blockSize, total - start));
        block.setSize (channels, length, false, false, true);
        input.read (block, length);
        trace.addInput (block, length);
        plugin->processBlock (block, midi);
        trace.addOutput (block, length);
        output.write (block, length);
        playHead.advance (length);
        progress.update (static_cast<double> (start + length) / static_cast<double> (total));
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}

juce::String inputName (const RenderOptions& options)
{
    return options.demo ? juce::String ("demo riff") : options.input.getFileName();
}

void writePlot (const RenderTrace& trace, const juce::String& title, const juce::File& file, const BeatGrid* beats = nullptr)
{
    if (! writeWaveformPlot (trace, title, file, beats))
        throw Failure { "cannot write the plot " + file.getFullPathName() };
}

/** Renders through every factory preset into the folder: NAME.wav, NAME.png and overview.png,
    replacing those files and leaving every other file of the folder alone. */
void renderEveryPreset (const RenderOptions& options, InputAudio& input, const std::vector<ScheduledChange>& schedule)
{
    const auto& folder = options.everyPreset;
    if (! folder.createDirectory())
        throw Failure { "cannot create the folder " + folder.getFullPathName() };

    const auto overviewFile = folder.getChildFile ("overview.png");
    checkIsNotInput (overviewFile, options.input);
    for (const auto& factory : tessaryFactoryPresets())
        for (const auto* extension : { ".wav", ".png" })
            checkIsNotInput (folder.getChildFile (juce::String (factory.name) + extension), options.input);

    std::vector<OverviewRow> rows;
    for (const auto& factory : tessaryFactoryPresets())
    {
        const auto preset = checkedPreset (factory.name, factoryPresetFiles::vst3PresetFor (factory));
        OutputAudio output (folder.getChildFile (preset.name + ".wav"), input.getSampleRate(), input.getNumChannels());
        RenderTrace trace (input.getNumChannels(), input.getLength(), input.getSampleRate());
        render (options, input, &preset, schedule, output, trace);
        output.commit();
        writePlot (trace, "Ferrolume \"" + preset.name + "\": " + inputName (options) + " -> " + preset.name + ".wav",
                   folder.getChildFile (preset.name + ".png"));
        rows.push_back ({ preset.name, std::move (trace) });
    }

    if (! writeLevelOverview (rows, "Ferrolume factory presets: " + inputName (options), overviewFile))
        throw Failure { "cannot write the overview " + overviewFile.getFullPathName() };
}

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
        std::printf ("ferrolume-render %s\n", FERROLUME_VERSION);
        return 0;
    }

    if (options->listPresets)
    {
        listPresets();
        return 0;
    }

    // Everything the user typed is checked before any work is done.
    const ParameterResolver resolver (createTessaryDescriptor());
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
    if (everyPreset)
    {
        checkWritableFolder (options->everyPreset, "preset output");
    }
    else
    {
        checkWritableFolder (options->output, "output");
        OutputAudio::checkName (options->output);
        checkIsNotInput (options->output, options->input);
    }
    if (options->plot != juce::File())
    {
        checkWritableFolder (options->plot, "plot");
        checkIsNotInput (options->plot, options->input);
        if (isSameFile (options->plot, options->output) || options->plot == options->output)
            throw Failure { "the plot and the output are both " + options->output.getFullPathName() };
    }

    const auto input = options->demo ? inputFromMemory (makeDemoRiff(), demoRiffSampleRate) : openInputFile (options->input);

    if (everyPreset)
    {
        renderEveryPreset (*options, *input, schedule);
        return 0;
    }

    OutputAudio output (options->output, input->getSampleRate(), input->getNumChannels());
    RenderTrace trace (input->getNumChannels(), input->getLength(), input->getSampleRate());
    render (*options, *input, preset ? &*preset : nullptr, schedule, output, trace);
    output.commit();

    if (options->plot != juce::File())
    {
        const BeatGrid beats { options->tempoBpm, options->startQuarters };
        writePlot (trace, "Ferrolume: " + inputName (*options) + " -> " + options->output.getFileName(), options->plot,
                   options->songGiven ? &beats : nullptr);
    }

    return 0;
}
} // namespace
int main (int argc, char* argv[])
{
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
