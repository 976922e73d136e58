// ferrolume-render: renders audio offline through Ferrolume, by default through the VST3 bundle
// exactly as a DAW would. See --help.

#include "DemoRiff.h"
#include "ParameterResolver.h"
#include "PluginLoader.h"
#include "RenderOptions.h"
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

    auto stream = file.createInputStream();
    if (stream == nullptr)
        throw Failure { "cannot read " + file.getFullPathName() };

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        throw Failure { file.getFileName() + " is not a WAV file" };

    const auto pcm = ! reader->usesFloatingPointData && (reader->bitsPerSample == 16 || reader->bitsPerSample == 24);
    const auto floating = reader->usesFloatingPointData && reader->bitsPerSample == 32;
    if (! pcm && ! floating)
        throw Failure { file.getFileName() + " is a " + juce::String (reader->bitsPerSample) + "-bit "
                        + (reader->usesFloatingPointData ? "float" : "PCM") + " WAV; supported are 16/24-bit PCM and 32-bit float" };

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

    const auto channels = input.samples.getNumChannels();
    const auto bundle = options->pluginPath.isNotEmpty() ? juce::File::getCurrentWorkingDirectory().getChildFile (options->pluginPath)
                                                         : defaultBundle();
    auto plugin = loadFerrolume (options->internal, bundle, input.sampleRate, options->blockSize, problem);
    if (plugin == nullptr)
        throw Failure { problem };

    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    if (! plugin->setBusesLayout (buses))
        throw Failure { "the plug-in refused a " + juce::String (channels) + "-channel layout" };

    plugin->setRateAndBufferSizeDetails (input.sampleRate, options->blockSize);
    plugin->prepareToPlay (input.sampleRate, options->blockSize);

    const auto& parameters = plugin->getParameters();
    auto output = input.samples;
    juce::MidiBuffer midi;
    ProgressBar progress (! options->quiet && isatty (STDERR_FILENO));
    size_t nextChange = 0;

    for (int start = 0; start < output.getNumSamples(); start += options->blockSize)
    {
        // Changes reach the plug-in as a host sends them: normalised values, at block starts.
        const auto blockStartSeconds = start / input.sampleRate;
        for (; nextChange < schedule.size() && schedule[nextChange].seconds <= blockStartSeconds; ++nextChange)
            if (auto* parameter = parameters[schedule[nextChange].index])
                parameter->setValueNotifyingHost (schedule[nextChange].normalisedValue);

        const auto length = std::min (options->blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, length);
        plugin->processBlock (block, midi);
        progress.update (static_cast<double> (start + length) / output.getNumSamples());
    }

    plugin->releaseResources();
    writeOutput (output, input.sampleRate, options->output);

    if (options->plot != juce::File())
    {
        const auto title = "Ferrolume: " + (options->demo ? juce::String ("demo riff") : options->input.getFileName())
                           + " -> " + options->output.getFileName();
        if (! writeWaveformPlot (input.samples, output, input.sampleRate, title, options->plot))
            throw Failure { "cannot write the plot " + options->plot.getFullPathName() };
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
