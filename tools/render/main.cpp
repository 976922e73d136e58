// ferrolume-render: renders audio offline through Ferrolume, by default through the VST3 bundle
// exactly as a DAW would. See --help.

#include "DemoRiff.h"
#include "FactoryPresetFiles.h"
#include "ParameterResolver.h"
#include "PluginLoader.h"
#include "RenderOptions.h"
#include "SongPlayHead.h"
#include "Vst3PresetLoading.h"
#include "VstPresetFile.h"
#include "WaveformPlot.h"

#include "pedals/tessary/TessaryDescriptor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <unistd.h>

namespace
{
constexpr int badInput = 2;
constexpr double minimumSampleRate = 22050.0, maximumSampleRate = 192000.0;

struct Failure
{
    juce::String message;
};

struct InputAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

InputAudio readInput (const juce::File& file)
{
    if (! file.existsAsFile())
        throw Failure { "no input file " + file.getFullPathName() };

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);

    // Every reader is tried, whatever the file's extension says.
    std::unique_ptr<juce::AudioFormatReader> reader;
    for (auto* format : formats)
    {
        auto stream = file.createInputStream();
        if (stream == nullptr)
            throw Failure { "cannot read " + file.getFullPathName() };
        reader.reset (format->createReaderFor (stream.release(), true));
        if (reader != nullptr)
            break;
    }

    if (reader == nullptr)
        throw Failure { file.getFileName() + " is not a WAV, AIFF, FLAC or Ogg Vorbis file" };

    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw Failure { file.getFileName() + " has " + juce::String (reader->numChannels) + " channels; supported are mono and stereo" };

    if (reader->sampleRate < minimumSampleRate || reader->sampleRate > maximumSampleRate)
        throw Failure { file.getFileName() + " is at " + juce::String (reader->sampleRate) + " Hz; supported are 22050 to 192000 Hz" };

    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        throw Failure { file.getFileName() + " is too long" };

    InputAudio input;
    input.sampleRate = reader->sampleRate;
    input.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    if (! reader->read (&input.samples, 0, input.samples.getNumSamples(), 0, true, true))
        throw Failure { "cannot read the audio of " + file.getFileName() };
    return input;
}

void checkWritableFolder (const juce::File& file, const char* what)
{
    if (! file.getParentDirectory().isDirectory())
        throw Failure { juce::String ("the ") + what + " folder " + file.getParentDirectory().getFullPathName() + " does not exist" };
}

/** Writes into a temporary file beside the target and renames it at the end, so a failed run
    leaves neither a partial file nor a damaged old one. */
void writeOutput (const juce::AudioBuffer<float>& audio, double sampleRate, const juce::File& destination)
{
    juce::TemporaryFile temporary (destination);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            throw Failure { "cannot write " + destination.getFullPathName() };

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              static_cast<unsigned> (audio.getNumChannels()),
                                                                              32, {}, 0));
        if (writer == nullptr)
            throw Failure { "cannot write a WAV file at " + juce::String (sampleRate) + " Hz" };
        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            throw Failure { "writing " + destination.getFullPathName() + " failed" };
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        throw Failure { "cannot replace " + destination.getFullPathName() };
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
        std::printf ("%-18s %-11s %2s steps  %-5s %s\n", preset.name, preset.mode, preset.steps, preset.clockText(), preset.description);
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

/** Renders @p input through a new instance of the plug-in, started from @p preset when there is
    one, with the scheduled changes applied on top. */
juce::AudioBuffer<float> render (const RenderOptions& options, const InputAudio& input, const Preset* preset,
                                 const std::vector<ScheduledChange>& schedule)
{
    juce::String problem;
    const auto channels = input.samples.getNumChannels();
    const auto bundle = options.pluginPath.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (options.pluginPath)
                                                        : defaultBundle();
    auto plugin = loadFerrolume (options.internal, bundle, input.sampleRate, options.blockSize, problem);
    if (plugin == nullptr)
        throw Failure { problem };

    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    if (! plugin->setBusesLayout (buses))
        throw Failure { "the plug-in refused a " + juce::String (channels) + "-channel layout" };

    SongPlayHead playHead (options.tempoBpm, options.startQuarters, input.sampleRate);
    plugin->setPlayHead (&playHead);
    plugin->setRateAndBufferSizeDetails (input.sampleRate, options.blockSize);
    plugin->prepareToPlay (input.sampleRate, options.blockSize);
    if (preset != nullptr)
        applyPreset (*plugin, options.internal, *preset);

    const auto& parameters = plugin->getParameters();
    auto output = input.samples;
    juce::MidiBuffer midi;
    ProgressBar progress (! options.quiet && isatty (STDERR_FILENO));
    size_t nextChange = 0;

    for (int start = 0; start < output.getNumSamples(); start += options.blockSize)
    {
        // Changes reach the plug-in as a host sends them: normalised values, at block starts.
        const auto blockStartSeconds = start / input.sampleRate;
        for (; nextChange < schedule.size() && schedule[nextChange].seconds <= blockStartSeconds; ++nextChange)
            if (auto* parameter = parameters[schedule[nextChange].index])
                parameter->setValueNotifyingHost (schedule[nextChange].normalisedValue);

        const auto length = std::min (options.blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, length);
        plugin->processBlock (block, midi);
        playHead.advance (length);
        progress.update (static_cast<double> (start + length) / output.getNumSamples());
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
    return output;
}

juce::String inputName (const RenderOptions& options)
{
    return options.demo ? juce::String ("demo riff") : options.input.getFileName();
}

void writePlot (const InputAudio& input, const juce::AudioBuffer<float>& output, const juce::String& title, const juce::File& file,
                const BeatGrid* beats = nullptr)
{
    if (! writeWaveformPlot (input.samples, output, input.sampleRate, title, file, beats))
        throw Failure { "cannot write the plot " + file.getFullPathName() };
}

/** Renders through every factory preset into the folder: NAME.wav, NAME.png and overview.png. */
void renderEveryPreset (const RenderOptions& options, const InputAudio& input, const std::vector<ScheduledChange>& schedule)
{
    const auto& folder = options.everyPreset;
    if (! folder.createDirectory())
        throw Failure { "cannot create the folder " + folder.getFullPathName() };

    std::vector<OverviewRow> rows;
    for (const auto& factory : tessaryFactoryPresets())
    {
        const auto preset = checkedPreset (factory.name, factoryPresetFiles::vst3PresetFor (factory));
        auto output = render (options, input, &preset, schedule);
        writeOutput (output, input.sampleRate, folder.getChildFile (preset.name + ".wav"));
        writePlot (input, output, "Ferrolume \"" + preset.name + "\": " + inputName (options) + " -> " + preset.name + ".wav",
                   folder.getChildFile (preset.name + ".png"));
        rows.push_back ({ preset.name, std::move (output) });
    }

    if (! writeLevelOverview (input.samples, rows, input.sampleRate, "Ferrolume factory presets: " + inputName (options),
                              folder.getChildFile ("overview.png")))
        throw Failure { "cannot write the overview " + folder.getChildFile ("overview.png").getFullPathName() };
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
        checkWritableFolder (options->everyPreset, "preset output");
    else
        checkWritableFolder (options->output, "output");
    if (options->plot != juce::File())
        checkWritableFolder (options->plot, "plot");

    InputAudio input;
    if (options->demo)
    {
        input.samples = makeDemoRiff();
        input.sampleRate = demoRiffSampleRate;
    }
    else
    {
        input = readInput (options->input);
    }

    if (everyPreset)
    {
        renderEveryPreset (*options, input, schedule);
        return 0;
    }

    const auto output = render (*options, input, preset ? &*preset : nullptr, schedule);
    writeOutput (output, input.sampleRate, options->output);

    if (options->plot != juce::File())
    {
        const BeatGrid beats { options->tempoBpm, options->startQuarters };
        writePlot (input, output, "Ferrolume: " + inputName (*options) + " -> " + options->output.getFileName(), options->plot,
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
