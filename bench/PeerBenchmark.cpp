// Ferrolume next to peer plug-ins: every plug-in (or chain) is hosted the same way, fed the same
// stereo audio at the same sample rate and block size, and timed by the CPU time of the thread
// that processes it. Prints a table (median of several runs) and optionally draws it as a chart.
//
//   ferrolume_peer_bench [--runs N] [--seconds S] [--chart FILE.png]

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
// Each plug-in is created and prepared with this rate and block size. The chart title and the
// table header spell out 48 kHz and 512 as text, so change those along with the constants.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Counts only CPU time spent on the calling thread, so waiting and preemption do not inflate a
// timing, and work a plug-in moves to threads of its own is not included. Only differences between
// two readings are meaningful.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

struct Contender
{
    juce::String name;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> chain;
    // When set, the chain must hold two instances, because timeOneRun indexes chain[0] and
    // chain[1].
    bool monoPerChannel = false; // a mono plug-in: chain[0] takes the left channel, chain[1] the right
    // Zero also marks a contender that prepare refused; main erases those before the table is
    // printed.
    double cpuPerSecond = 0.0;   // seconds of CPU per second of audio (median)
};

// Scans the identifier for plug-in descriptions and instantiates the first one. On failure it
// returns null and puts the reason in problem; on success problem keeps whatever it held.
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier, juce::String& problem)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
    {
        problem = identifier + " not found";
        return nullptr;
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        problem = identifier + ": " + error;
    return instance;
}

// Maps value linearly from minimum..maximum to the 0..1 range hosts use: 4 in 1..12 becomes 3 /
// 11, about 0.273. The name must match exactly; without a match nothing changes. maximum must
// differ from minimum.
void setByName (juce::AudioPluginInstance& plugin, const juce::String& name, float minimum, float maximum, float value)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            parameter->setValueNotifyingHost ((value - minimum) / (maximum - minimum));
}

// Negotiates the channel layout and prepares the plug-ins in chain order. It stops at the first
// refusal, leaving the later ones unprepared, so a contender that returns false must not be timed.
bool prepare (Contender& contender)
{
    const auto channels = contender.monoPerChannel ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    for (auto& plugin : contender.chain)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels);
        layout.outputBuses.add (channels);
        // A plug-in whose ports JUCE splits into several buses keeps its own layout, as long as
        // its channels add up to the ones fed.
        const auto needed = channels.size();
        if (! plugin->setBusesLayout (layout)
            && (plugin->getTotalNumInputChannels() != needed || plugin->getTotalNumOutputChannels() != needed))
            return false;
        // The host has to record rate and block size on the processor itself, since prepareToPlay
        // only passes them to the plug-in's own code.
        plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
        plugin->prepareToPlay (sampleRate, blockSize);
    }
    return true;
}

// Processes the input block by block and returns the CPU seconds used. Plug-ins are not reset
// here, so their state carries over from one run to the next.
double timeOneRun (Contender& contender, const juce::AudioBuffer<float>& input)
{
    // processBlock overwrites its buffer, so each run works on a fresh copy; copying before the
    // clock starts keeps it out of the timing.
    auto buffer = input;
    juce::MidiBuffer midi;
    const auto start = threadCpuSeconds();
    // Only whole blocks are processed: 10 s is 480000 samples, which gives 937 blocks and leaves
    // the last 256 samples untouched.
    for (int offset = 0; offset + blockSize <= buffer.getNumSamples(); offset += blockSize)
    {
        if (contender.monoPerChannel)
        {
            for (int c = 0; c < 2; ++c)
            {
                // Refers to one channel's samples in place, without copying: advancing the pointer
                // array by c makes channel c the first and only one.
                juce::AudioBuffer<float> channel (buffer.getArrayOfWritePointers() + c, 1, offset, blockSize);
                contender.chain[static_cast<size_t> (c)]->processBlock (channel, midi);
            }
            continue;
        }

        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, offset, blockSize);
        // The plug-ins run in series on the same memory, each taking the previous one's output as
        // its input.
        for (auto& plugin : contender.chain)
            plugin->processBlock (block, midi);
    }
    return threadCpuSeconds() - start;
}

// Draws one row per contender, in the order given. At least one cpuPerSecond must be above zero,
// since bar lengths are divided by the largest; main ensures this by erasing the zero entries
// first.
void drawChart (const std::vector<Contender>& contenders, const juce::File& destination)
{
    const int width = 1000, rowHeight = 54, top = 70;
    const int height = top + rowHeight * static_cast<int> (contenders.size()) + 50;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff15171a));
    g.setColour (juce::Colour (0xffd0d4d9));
    g.setFont (20.0f);
    g.drawText ("CPU per second of stereo audio, 48 kHz, 512-sample blocks (lower is better)", 20, 18, width - 40, 30,
                juce::Justification::centredLeft);

    double largest = 0.0;
    for (const auto& c : contenders)
        largest = std::max (largest, c.cpuPerSecond);

    // Bars start at 350 and span at most 520 pixels, so the longest ends at 870 and its 120-pixel
    // value text, 8 pixels further on, still fits within the width of 1000.
    const int labelWidth = 330, barLeft = 20 + labelWidth, barMax = width - barLeft - 130;
    for (size_t i = 0; i < contenders.size(); ++i)
    {
        const auto& c = contenders[i];
        const auto y = top + static_cast<int> (i) * rowHeight;
        const auto barWidth = static_cast<int> (barMax * c.cpuPerSecond / largest);
        g.setColour (juce::Colour (0xffd0d4d9));
        g.setFont (16.0f);
        g.drawText (c.name, 20, y, labelWidth - 10, rowHeight - 14, juce::Justification::centredLeft);
        g.setColour (c.name.startsWith ("Ferrolume") ? juce::Colour (0xffd9822b) : juce::Colour (0xff59606b));
        // A very cheap plug-in would round down to no bar at all, hence the minimum of 2 pixels.
        g.fillRect (barLeft, y + 6, std::max (barWidth, 2), rowHeight - 26);
        g.setColour (juce::Colour (0xffd0d4d9));
        g.drawText (juce::String (c.cpuPerSecond * 1000.0, 2) + " ms", barLeft + barWidth + 8, y, 120, rowHeight - 14,
                    juce::Justification::centredLeft);
    }

    // JUCE's FileOutputStream appends to an existing file, so an old chart has to go first.
    destination.deleteFile();
    juce::FileOutputStream stream (destination);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    // Plug-in hosting needs JUCE's message manager. Being declared first, this is destroyed last,
    // after the plug-ins and their formats.
    const juce::ScopedJuceInitialiser_GUI framework;
    int runs = 7;
    double seconds = 10.0;
    juce::File chart;
    // Options are read in name and value pairs; a trailing name without a value is ignored, as is
    // an unknown pair. Values below the minimum are raised, so --runs 2 gives 5 runs.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]), value (argv[i + 1]);
        if (option == "--runs")
            runs = std::max (5, value.getIntValue());
        else if (option == "--seconds")
            seconds = std::max (1.0, value.getDoubleValue());
        else if (option == "--chart")
            chart = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    }

    // The LV2 built here, not one installed in the user's folder, which JUCE's hosting would find
    // first (it reads the user's folder, and the system's, once, when it is made): the user's
    // folder is, for this run, a new one holding only a link to the built bundle.
    struct TemporaryHome
    {
        juce::TemporaryFile folder;
        // Runs before the member's own destructor, while the folder still has contents. JUCE's
        // recursive deletion does not follow symbolic links by default, so the link goes and the
        // built bundle stays.
        ~TemporaryHome() { folder.getFile().deleteRecursively(); }
    } temporaryHome;
    const auto& home = temporaryHome.folder;
    const auto userLv2 = home.getFile().getChildFile (".lv2");
    if (! userLv2.createDirectory()
        || ! juce::File (FERROLUME_LV2_BUNDLE_DIR).createSymbolicLink (userLv2.getChildFile ("Ferrolume.lv2"), true))
    {
        std::printf ("cannot make a user folder for the built LV2 bundle in %s\n", home.getFile().getFullPathName().toRawUTF8());
        return 1;
    }
    // Has to come before the LV2 format is constructed below.
    setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

    // The formats are declared before contenders, so the plug-in instances are destroyed before
    // them.
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;

    const juce::String ferrolumeLv2 = FERROLUME_LV2_URI;
    const juce::String calf = "http://calf.sourceforge.net/plugins/";

    std::vector<Contender> contenders;
    juce::String problem;
    // Loads a whole chain or nothing: if one plug-in fails, the return destroys those already
    // loaded and the contender is left out with a message.
    const auto add = [&] (const juce::String& name, std::vector<std::pair<juce::AudioPluginFormat*, juce::String>> chain,
                          bool monoPerChannel = false) {
        Contender contender;
        contender.name = name;
        contender.monoPerChannel = monoPerChannel;
        for (auto& [format, identifier] : chain)
        {
            auto plugin = load (*format, identifier, problem);
            if (plugin == nullptr)
            {
                std::printf ("skipped %s: %s\n", name.toRawUTF8(), problem.toRawUTF8());
                return;
            }
            contender.chain.push_back (std::move (plugin));
        }
        contenders.push_back (std::move (contender));
    };

    // A VST3 bundle keeps its binary in Contents and an architecture folder, so two levels up from
    // there is the bundle itself.
    const auto vst3Bundle = juce::File (FERROLUME_VST3_MODULE_DIR).getParentDirectory().getParentDirectory().getFullPathName();
    add ("Ferrolume (VST3)", { { &vst3, vst3Bundle } });
    add ("Ferrolume (LV2)", { { &lv2, ferrolumeLv2 } });
    add ("Calf Phaser (LV2, 4 stages)", { { &lv2, calf + "Phaser" } });
    add ("Calf Phaser + Flanger + Pulsator", { { &lv2, calf + "Phaser" }, { &lv2, calf + "Flanger" }, { &lv2, calf + "Pulsator" } });
    // The leanest phasers Debian packages as LV2: a mono one runs once per channel.
    add ("SWH LFO Phaser (LV2, mono x2)", { { &lv2, "http://plugin.org.uk/swh-plugins/lfoPhaser" }, { &lv2, "http://plugin.org.uk/swh-plugins/lfoPhaser" } }, true);
    add ("Invada Stereo Phaser (LV2)", { { &lv2, "http://invadarecords.com/plugins/lv2/phaser/stereo" } });

    // The Phaser comes first in both Calf chains, so front() is the plug-in with this parameter.
    for (auto& contender : contenders)
        if (contender.name.startsWith ("Calf"))
            setByName (*contender.chain.front(), "# Stages", 1.0f, 12.0f, 4.0f);

    // The same input for everyone: a second of guitar-level noise, repeated.
    juce::AudioBuffer<float> input (2, static_cast<int> (seconds * sampleRate));
    // The fixed seed gives the same samples at every launch; each lies between -0.3 and 0.3.
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

    const juce::ScopedNoDenormals noDenormals; // as a host's audio thread runs
    for (auto& contender : contenders)
    {
        if (! prepare (contender))
        {
            std::printf ("skipped %s: stereo refused\n", contender.name.toRawUTF8());
            contender.cpuPerSecond = 0.0;
            continue;
        }
        timeOneRun (contender, input); // warm up
        std::vector<double> timings;
        for (int run = 0; run < runs; ++run)
            timings.push_back (timeOneRun (contender, input) / seconds);
        // With 7 runs the median is the sorted element 3; an even count takes the upper of the two
        // middle ones.
        std::sort (timings.begin(), timings.end());
        contender.cpuPerSecond = timings[timings.size() / 2];
    }

    contenders.erase (std::remove_if (contenders.begin(), contenders.end(), [] (const Contender& c) { return c.cpuPerSecond <= 0.0; }),
                      contenders.end());
    if (contenders.empty())
        return 1;

    const auto reference = contenders.front().cpuPerSecond;
    // As an example, 0.002 CPU seconds per second prints as 2.000 ms, 0.200 % of a core and 500
    // times real time.
    std::printf ("\n%-36s %16s %12s %14s %16s\n", "plug-in (48 kHz stereo, 512 blocks)", "CPU ms per s", "% of a core", "real-time x", "vs Ferrolume VST3");
    for (const auto& c : contenders)
        std::printf ("%-36s %16.3f %12.3f %14.0f %15.2fx\n", c.name.toRawUTF8(), c.cpuPerSecond * 1000.0, c.cpuPerSecond * 100.0,
                     1.0 / c.cpuPerSecond, c.cpuPerSecond / reference);
    std::printf ("(median of %d runs over %.0f s of audio each)\n", runs, seconds);

    if (chart != juce::File())
        drawChart (contenders, chart);
    return 0;
}
