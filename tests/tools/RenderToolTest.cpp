// ferrolume-render, run as a user runs it: as a separate process, on files.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include "FloatWavFile.h"
#include "ParameterResolver.h"
#include "SongPlayHead.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "pedals/tessary/TessaryPresets.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

namespace
{
// The exit code stays -1 when the process could not be started, which no check for 0 or 2 takes
// for a proper ending.
struct Outcome
{
    int exitCode = -1;
    juce::String output;
};

// Starts the renderer with the arguments, collects stdout and stderr in one text and blocks until
// it ends. Tests that need to signal the process or set limits in it use RenderProcess instead.
Outcome runRender (const juce::StringArray& arguments)
{
    juce::StringArray command { FERROLUME_RENDER };
    command.addArray (arguments);
    juce::ChildProcess process;
    Outcome outcome;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return outcome;
    // Read before waiting: a renderer that fills the pipe would otherwise block on its output
    // while the test waits for it to end.
    outcome.output = process.readAllProcessOutput();
    // The output has ended by now, so this normally returns at once; the limit of two minutes is
    // for a process that closes its output but lives on.
    process.waitForProcessToFinish (120000);
    outcome.exitCode = static_cast<int> (process.getExitCode());
    return outcome;
}

// The decoded samples with the format they were stored in, so tests can check the file's bit depth
// as well as its sound.
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned bits = 0;
    bool floating = false;
};

// Gives back an Audio with no samples and a rate of 0 when the file can't be opened or isn't a
// WAV, so a caller's check of the length fails and the helper needs no error of its own.
Audio readWav (const juce::File& file)
{
    Audio audio;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return audio;

    juce::WavAudioFormat wav;
    // The reader takes over the stream; the second argument has the format delete it when no
    // reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return audio;
    audio.sampleRate = reader->sampleRate;
    audio.bits = reader->bitsPerSample;
    audio.floating = reader->usesFloatingPointData;
    audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    // Integer formats are turned into floats on reading, so 16, 24 and 32-bit files can be
    // compared with the same helper.
    reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
    return audio;
}

// Returns void because ASSERT_NE needs that. A failure inside ends this helper alone, not the test
// that called it.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits)
{
    // A JUCE file stream continues at the end of an existing file, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    // The writer owns the stream from the moment it is created, but not when creation fails. So
    // the pointer is lent here and given up just after the check.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (samples.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    // The writer completes the file's header when it is destroyed at the end of this function, so
    // the file is whole once the call returns.
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

// A sine of its own frequency per channel plus noise from a seeded generator: equal arguments give
// equal samples. The peak stays below 0.5 + 0.15 = 0.65, so integer files don't clip it. The
// committed reference render depends on this formula, so changing it makes that comparison fail.
juce::AudioBuffer<float> testSignal (int channels, int samples, juce::int64 seed = 42)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    // The noise is drawn channel by channel. Swapping the loops, or asking for another length,
    // gives the second channel other noise.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.5f * std::sin (0.03f * static_cast<float> (i) * static_cast<float> (c + 1)) + 0.3f * (random.nextFloat() - 0.5f));
    return buffer;
}

// The largest absolute difference over a's channels from sample "from" up to, but not including,
// "to"; a negative "to" means the end of a. The second buffer must have at least the channels and
// samples read here, so compare the lengths first where they may differ.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0, int to = -1)
{
    float worst = 0.0f;
    to = to < 0 ? a.getNumSamples() : to;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

/** Every name in @p folder, hidden ones too, sorted. */
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Looks at this folder alone, not below it. Hidden names matter because the renderer's
    // temporary files begin with a dot.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    // A directory lists its entries in no fixed order, and callers compare whole lists.
    names.sort (false);
    return names;
}

/** A renderer running as its own process, started with fork and exec so that the test can set
    limits in it and send it signals; its stdout and stderr go into one pipe. */
class RenderProcess
{
public:
    /** @p inChild runs in the new process before the renderer starts (async-signal-safe calls only). */
    explicit RenderProcess (const juce::StringArray& arguments, void (*inChild)() = nullptr)
    {
        // The strings own the text that argv points into, so this list has to be complete before
        // the pointers are taken: growing it later could move them.
        std::vector<std::string> strings { FERROLUME_RENDER };
        for (const auto& argument : arguments)
            strings.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& text : strings)
            argv.push_back (text.data());
        // execv finds the end of the arguments by this null pointer.
        argv.push_back (nullptr);

        int ends[2];
        // With O_CLOEXEC both ends close in the renderer when it starts, while the copies made by
        // dup2 stay open as its stdout and stderr. On failure the pid keeps its -1 and started()
        // is false.
        if (pipe2 (ends, O_CLOEXEC) != 0)
            return;
        // The argument list is built before this point because the new process should allocate
        // nothing between fork and exec.
        pid = fork();
        if (pid == 0)
        {
            prctl (PR_SET_PDEATHSIG, SIGKILL); // it goes with the test
            dup2 (ends[1], STDOUT_FILENO);
            dup2 (ends[1], STDERR_FILENO);
            // Runs last before the renderer replaces the program. Resource limits and ignored
            // signals carry over through exec, so what is set here holds for the renderer.
            if (inChild != nullptr)
                inChild();
            // Returns just on failure. _exit then leaves without running the exit handlers or
            // flushing the buffers copied from the test process.
            execv (argv[0], argv.data());
            _exit (127);
        }
        // The test must give up its own copy of the write end, or reading would not see the end of
        // the output after the renderer has gone.
        close (ends[1]);
        output = ends[0];
    }

    ~RenderProcess()
    {
        // Reached with the process still unreaped when a failed assertion leaves the test early.
        // The renderer is killed, and waited for so that no zombie stays.
        if (pid > 0 && ! reaped)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        if (output >= 0)
            close (output);
    }

    bool started() const { return pid > 0; }
    // Call this after started() has returned true and before the process is reaped: kill takes a
    // pid of -1 to mean every process the caller may signal, and a reaped pid may belong to
    // another process.
    void signal (int number) const { kill (pid, number); }

    /** Whether it has ended, without waiting. */
    bool hasEnded()
    {
        // waitpid gives 0 while the process runs. Once it has returned the pid, the status is kept
        // and the flag prevents a second wait for a process that no longer exists.
        if (! reaped && waitpid (pid, &status, WNOHANG) == pid)
            reaped = true;
        return reaped;
    }

    // How the process ended: either the exit code or the signal is filled in, and the other keeps
    // its default.
    struct Ending
    {
        juce::String output;
        int exitCode = -1; // -1 when ended by a signal
        int signal = 0;    // the signal that ended it, if one did
    };

    /** Reads what it says until it ends. */
    Ending wait()
    {
        Ending ending;
        juce::MemoryOutputStream text;
        char buffer[4096];
        // read returns 0 once the write ends are closed, which happens when the renderer ends. An
        // interrupted call is tried again, and another error stops the loop with what has arrived
        // so far.
        for (ssize_t got; (got = read (output, buffer, sizeof (buffer))) != 0;)
            if (got > 0)
                text.write (buffer, static_cast<size_t> (got));
            else if (errno != EINTR)
                break;
        // hasEnded() may have collected the status already; then that one is used.
        if (! reaped)
            waitpid (pid, &status, 0);
        reaped = true;
        ending.output = text.toString();
        if (WIFEXITED (status))
            ending.exitCode = WEXITSTATUS (status);
        if (WIFSIGNALED (status))
            ending.signal = WTERMSIG (status);
        return ending;
    }

private:
    pid_t pid = -1;
    int output = -1;
    // The raw value from waitpid, to be read with the WIF macros and meaningful once reaped is
    // true.
    int status = 0;
    // Keeps hasEnded(), wait() and the destructor from waiting for the same process twice.
    bool reaped = false;
};

/** A small tmpfs mounted over a folder for as long as it lives, where the system lets this
    process mount one (root, usually); otherwise mounted() is false and why() says why. */
class SmallFileSystem
{
public:
    // The options go to tmpfs as they stand, for instance "size=4k", and the flags to mount, for
    // instance MS_RDONLY. A refused mount is no failure of the test: the caller asks mounted() and
    // decides.
    SmallFileSystem (const juce::File& where, const char* options, unsigned long flags = 0) : folder (where)
    {
        folder.createDirectory();
        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", flags, options) == 0)
            isMounted = true;
        else
            reason = std::strerror (errno);
    }

    ~SmallFileSystem()
    {
        // Detaches the mount even if something still uses it. As a local of the test body, the
        // object goes before the fixture's TearDown deletes the folder beneath it.
        if (isMounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    bool mounted() const { return isMounted; }
    juce::String why() const { return "cannot mount a tmpfs at " + folder.getFullPathName() + " (" + reason + ")"; }

private:
    juce::File folder;
    bool isMounted = false;
    // Set when the mount failed, from errno right after the call.
    juce::String reason;
};

/** The bytes of a WAV file's data chunk. */
juce::MemoryBlock dataChunkOf (const juce::File& wav)
{
    juce::MemoryBlock bytes;
    // Twelve bytes are the file's opening: a tag, a size and "WAVE". Without them there is no
    // chunk to look for, and the result is empty.
    if (! wav.loadFileAsData (bytes) || bytes.getSize() < 12)
        return {};
    const auto* data = static_cast<const char*> (bytes.getData());
    // Goes from chunk to chunk; a chunk head takes eight bytes, so the walk ends when fewer are
    // left.
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = juce::ByteOrder::littleEndianInt (data + at + 4);
        // On a match, the content returned is cut to what the file really holds, in case the size
        // field says more.
        if (std::memcmp (data + at, "data", 4) == 0)
            return { data + at + 8, std::min<size_t> (size, bytes.getSize() - at - 8) };
        // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14 up to the next.
        at += 8 + size + (size & 1);
    }
    return {};
}

/** The folder on the PATH holding @p program, if any. */
juce::File onPath (const char* program)
{
    // Goes through the folders in the order of the PATH, so the first match wins, as in a shell.
    // It tests for a file, not for the right to execute it.
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", ""))
        if (const auto candidate = juce::File (folder).getChildFile (program); candidate.existsAsFile())
            return candidate;
    // An empty File stands for "not found", which the caller compares against.
    return {};
}

/** A line of a --step-lane table: from which sample on what plays. */
struct LaneEntry
{
    // The first sample of the block in which the state was first seen. The entry holds until the
    // next one's sample.
    juce::int64 sample = 0;
    bool playing = false;
    // Counts from zero and goes back to zero after the last light.
    int step = 0;
    float left = 0.0f, right = 0.0f;
};

// Reads the table back into entries and checks its shape on the way. The checks are expectations
// because a function that returns a value can't use assertions.
std::vector<LaneEntry> readStepLane (const juce::File& csv)
{
    juce::StringArray lines;
    // Trimmed so that the final line break doesn't yield an empty last row.
    lines.addLines (csv.loadFileAsString().trim());
    EXPECT_EQ (lines[0], "seconds,sample,playing,step,left,right");
    std::vector<LaneEntry> entries;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (lines[i], ",", "");
        EXPECT_EQ (fields.size(), 6) << lines[i];
        // The fields follow the heading checked above. The first, the time in seconds, is left
        // out, as the sample number says the same exactly.
        entries.push_back ({ fields[1].getLargeIntValue(), fields[2] == "1", fields[3].getIntValue(), fields[4].getFloatValue(), fields[5].getFloatValue() });
    }
    return entries;
}

/** What the engine plays, block by block, told apart only where it changes: the built-in
    processor played here, in this process, as the renderer plays it (44.1 kHz stereo, a song at
    120 BPM from its start), with what its step lights show after each block. Also gives the
    pattern's number of lights. */
std::vector<LaneEntry> stepsTheEnginePlays (const juce::AudioBuffer<float>& input, const std::vector<std::pair<juce::String, juce::String>>& settings,
                                            int blockSize, int& numLights)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (juce::AudioChannelSet::stereo());
    buses.outputBuses.add (juce::AudioChannelSet::stereo());
    // The stereo layout is set before prepareToPlay, so that the processor is prepared for the
    // channels it will get.
    EXPECT_TRUE (processor.setBusesLayout (buses));
    SongPlayHead song (120.0, 0.0, 44100.0);
    processor.setPlayHead (&song);
    processor.setRateAndBufferSizeDetails (44100.0, blockSize);
    processor.prepareToPlay (44100.0, blockSize);
    // Turns an id and a text into a parameter index and a normalised value. The settings are in
    // place before the first block is played.
    const ParameterResolver resolver (createTessaryDescriptor());
    for (const auto& [id, value] : settings)
    {
        juce::String problem;
        const auto resolved = resolver.resolve (id, value, problem);
        EXPECT_TRUE (resolved.has_value()) << problem;
        // The expectation above doesn't stop the function, so an unknown setting must be kept from
        // being dereferenced.
        if (resolved)
            processor.getParameters()[resolved->index]->setValueNotifyingHost (resolved->normalisedValue);
    }

    std::vector<LaneEntry> entries;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    StepDisplayFrame frame;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 132300 samples in blocks of 64 leave 12 at the end.
        const auto length = std::min (blockSize, input.getNumSamples() - start);
        block.setSize (2, length);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, length);
        // The order counts: the block is played at the song's present position, then the song
        // moves on, then the lights are read as they stand after the block.
        processor.processBlock (block, midi);
        song.advance (length);
        processor.readStepDisplay (frame);
        // Overwritten after each block, so the caller ends up with the number from the last one.
        numLights = frame.numLights;
        // Filed under the block's first sample although the state is that of its end. Levels are
        // indexed by channel, left first, and then by light.
        const LaneEntry entry { start, frame.playing, frame.currentLight, frame.levels[0][static_cast<size_t> (frame.currentLight)],
                                frame.levels[1][static_cast<size_t> (frame.currentLight)] };
        // A new entry needs a change in step, level or playing state. Levels are compared exactly,
        // so the smallest movement counts.
        if (entries.empty() || entries.back().step != entry.step || entries.back().left != entry.left || entries.back().right != entry.right
            || entries.back().playing != entry.playing)
            entries.push_back (entry);
    }
    // The play head is destroyed before the processor, being declared after it, so the pointer is
    // taken back first.
    processor.setPlayHead (nullptr);
    return entries;
}

// Gives each test a fresh folder and helpers to fill it. googletest makes a new object for each
// test, so nothing carries over between them.
class RenderTool : public testing::Test
{
protected:
    // Supplies a unique path, at which SetUp makes a folder instead of a file.
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        // A failed assertion in SetUp keeps the test body from running, so no test works in a
        // folder that isn't there.
        ASSERT_TRUE (folder.createDirectory());
    }

    // Runs after a failed assertion as well, so the files go either way.
    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    static juce::File presetFile (const juce::String& name)
    {
        return juce::File (FERROLUME_VST3_PRESETS_DIR).getChildFile (name + ".vstpreset");
    }

    // Writes the stereo test signal to input.wav. The name is fixed, so a second call in one test
    // replaces the first file.
    juce::File stereoInput (double sampleRate = 44100.0, int samples = 44100)
    {
        auto f = file ("input.wav");
        writeWav (f, testSignal (2, samples), sampleRate, 32);
        return f;
    }
};
} // namespace

// Renders the built-in demo in three modes and checks the format of the audio, the plot, and that
// the mode changes the sound.
TEST_F (RenderTool, RendersEachModeThroughTheBundleAndPlots)
{
    std::vector<juce::AudioBuffer<float>> outputs;
    // Written in different cases on purpose of the check: the names of choices must be found
    // whatever their case.
    for (const char* mode : { "Binary", "analytical", "DIFFERENCE" })
    {
        const auto out = file (juce::String (mode) + ".wav");
        const auto plot = file (juce::String (mode) + ".png");
        const auto result = runRender ({ "--demo", "--set", juce::String ("mode=") + mode, "--set", "steps=8", "--plot", plot.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.isEmpty()) << "a non-terminal stderr gets no progress bar: " << result.output;

        const auto audio = readWav (out);
        EXPECT_EQ (audio.samples.getNumChannels(), 2);
        // The demo lasts eight seconds at 44.1 kHz, 352800 frames.
        EXPECT_EQ (audio.samples.getNumSamples(), 8 * 44100);
        EXPECT_EQ (audio.sampleRate, 44100.0);
        EXPECT_EQ (audio.bits, 32u);
        EXPECT_TRUE (audio.floating);
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (plot).isValid());
        outputs.push_back (audio.samples);
    }
    // Neighbours in the list are compared: the first mode with the second, and the second with the
    // third.
    EXPECT_GT (maxDifference (outputs[0], outputs[1]), 0.01f);
    EXPECT_GT (maxDifference (outputs[1], outputs[2]), 0.01f);
}

// The plot's step lane holds what the engine plays, in every mode and pattern length: its levels,
// step after step in order, changing where a step ends. The lane is checked in the table
// --step-lane writes from the same entries the plot draws.
TEST_F (RenderTool, StepLaneHoldsTheStepsTheEnginePlaysInEveryMode)
{
    // The step lights are read once per block, so this is the precision with which a step's start
    // is known.
    constexpr int blockSize = 64;
    // Three seconds, enough at the rate set below for the whole pattern and the start of another
    // pass, which is asserted further down.
    const auto signal = testSignal (2, 3 * 44100);
    const auto input = file ("input.wav");
    writeWav (input, signal, 44100.0, 32);

    for (const char* mode : { "Binary", "Analytical", "Difference" })
    {
        for (const char* steps : { "1", "8", "16" })
        {
            // Adds the mode and step count to messages from inside the loops, including those of
            // the helpers.
            SCOPED_TRACE (juce::String (mode) + ", " + steps + " steps");
            const auto lane = file ("lane.csv"), plot = file ("plot.png");
            const auto result = runRender ({ "--internal", "--block", juce::String (blockSize), "--set", juce::String ("mode=") + mode, "--set",
                                             juce::String ("steps=") + steps, "--set", "rate=0.8", "--plot", plot.getFullPathName(), "--step-lane",
                                             lane.getFullPathName(), input.getFullPathName(), file ("out.wav").getFullPathName() });
            ASSERT_EQ (result.exitCode, 0) << result.output;
            EXPECT_TRUE (juce::ImageFileFormat::loadFrom (plot).isValid());

            int numLights = 0;
            // Plays the same signal with the same settings and block size in this process; with
            // another block size the changes would be filed under other samples.
            const auto expected = stepsTheEnginePlays (signal, { { "mode", mode }, { "steps", steps }, { "rate", "0.8" } }, blockSize, numLights);
            // With one step the display still has 16 lights; otherwise it has one for each step.
            EXPECT_EQ (numLights, juce::String (steps) == "1" ? 16 : juce::String (steps).getIntValue());
            const auto entries = readStepLane (lane);
            // The loop below uses one index for both lists, so their lengths have to agree.
            ASSERT_EQ (entries.size(), expected.size());
            for (size_t i = 0; i < entries.size(); ++i)
            {
                EXPECT_EQ (entries[i].sample, expected[i].sample) << i;
                EXPECT_TRUE (entries[i].playing) << i;
                EXPECT_EQ (entries[i].step, expected[i].step) << i;
                // The levels have passed through decimal text in the table, so they are compared
                // with a small tolerance, whereas samples and steps are compared exactly.
                EXPECT_NEAR (entries[i].left, expected[i].left, 1.0e-6f) << i;
                EXPECT_NEAR (entries[i].right, expected[i].right, 1.0e-6f) << i;
            }

            // Each entry is the next step, and the steps between the first change and the last
            // are equally long, to within a block: the lane changes at the step boundaries.
            ASSERT_GT (entries.size(), static_cast<size_t> (numLights + 2)) << "the whole pattern and more";
            std::vector<juce::int64> lengths;
            for (size_t i = 1; i < entries.size(); ++i)
            {
                // From the last light the next step is the first again: with 16 lights, 15 is
                // followed by 0.
                EXPECT_EQ (entries[i].step, (entries[i - 1].step + 1) % numLights) << i;
                // Starts at the second change, because the first entry begins where the file does
                // and not at a step boundary seen in the render. The last entry has no successor
                // and so no length either.
                if (i >= 2)
                    lengths.push_back (entries[i].sample - entries[i - 1].sample);
            }
            const auto [shortest, longest] = std::minmax_element (lengths.begin(), lengths.end());
            // A boundary is noticed in the block that contains it. Steps of 100 samples in blocks
            // of 64 would be filed at 64, 192 and 256, with lengths of 128 and 64, so a spread of
            // one block is to be expected.
            EXPECT_LE (*longest - *shortest, blockSize);

            // A pattern is there to see: more than one level on each side.
            std::set<float> lefts, rights;
            for (const auto& entry : entries)
                lefts.insert (entry.left), rights.insert (entry.right);
            EXPECT_GE (lefts.size(), 2u);
            EXPECT_GE (rights.size(), 2u);
        }
    }
}

// Through the bundle the step display stays inside it: a built-in processor played beside it on
// the same blocks, settings and changes gives the lane, the same as a render through the built-in
// processor alone.
TEST_F (RenderTool, StepLaneThroughTheBundleIsTheBuiltInProcessors)
{
    // 60000 samples at 48 kHz last 1.25 s, so the changes at 0.4, 0.8 and 0.9 s fall inside.
    // Blocks of 333 don't divide the length, which leaves a short last block of 60.
    const auto input = stereoInput (48000.0, 60000);
    const juce::StringArray settings { "--preset", "Slow Shimmer", "--set", "mode=Difference", "--set", "rate=0.9", "--automate", "steps=16@0.4",
                                       "--automate", "active=off@0.8", "--automate", "active=on@0.9", "--block", "333" };
    // Both runs start from one list, so they differ in nothing but --internal and the names of the
    // files they write.
    auto viaBundle = settings, viaInternal = settings;
    viaBundle.addArray ({ "--step-lane", file ("bundle.csv").getFullPathName(), input.getFullPathName(), file ("bundle.wav").getFullPathName() });
    viaInternal.addArray ({ "--internal", "--step-lane", file ("internal.csv").getFullPathName(), input.getFullPathName(),
                            file ("internal.wav").getFullPathName() });
    const auto bundleRun = runRender (viaBundle), internalRun = runRender (viaInternal);
    ASSERT_EQ (bundleRun.exitCode, 0) << bundleRun.output;
    ASSERT_EQ (internalRun.exitCode, 0) << internalRun.output;

    const auto lane = readStepLane (file ("internal.csv"));
    EXPECT_GT (lane.size(), 20u);
    // The switch is off from 0.8 to 0.9 s, 4800 samples or some 14 blocks, so the lane must
    // contain entries that aren't playing. Without them the comparison below would not cover that
    // state.
    EXPECT_TRUE (std::any_of (lane.begin(), lane.end(), [] (const LaneEntry& e) { return ! e.playing; })) << "switched off for a while";
    // The tables are compared as text, so the columns must agree to the last digit printed.
    EXPECT_EQ (file ("bundle.csv").loadFileAsString(), file ("internal.csv").loadFileAsString());
}

// Holds the sound of the two ways to render against each other, with a change during the render
// and an uneven block size.
TEST_F (RenderTool, InternalProcessorAndBundleAgreeSampleForSample)
{
    const auto input = stereoInput (48000.0, 30000);
    const juce::StringArray settings { "--set", "mode=Difference", "--set", "rate=0.9", "--automate", "steps=16@0.2", "--block", "333" };

    auto viaBundle = settings, viaInternal = settings;
    viaBundle.addArray ({ input.getFullPathName(), file ("bundle.wav").getFullPathName() });
    viaInternal.addArray ({ "--internal", input.getFullPathName(), file ("internal.wav").getFullPathName() });
    const auto bundleRun = runRender (viaBundle), internalRun = runRender (viaInternal);
    ASSERT_EQ (bundleRun.exitCode, 0) << bundleRun.output;
    ASSERT_EQ (internalRun.exitCode, 0) << internalRun.output;

    const auto a = readWav (file ("bundle.wav")), b = readWav (file ("internal.wav"));
    ASSERT_EQ (a.samples.getNumSamples(), 30000);
    // Exactly zero: the bundle and the built-in processor must give the same floats, not merely
    // close ones.
    EXPECT_EQ (maxDifference (a.samples, b.samples), 0.0f);
}

// Uses a straight line as input, on which a delay shows up as a constant offset in value.
TEST_F (RenderTool, SwitchedOffPassesTheInputAndMixZeroDelaysIt)
{
    // A ramp: cubic interpolation reproduces it exactly, so the fractional dry delay shows.
    juce::AudioBuffer<float> ramp (1, 8000);
    // Climbs by 0.0001 per sample and ends at 0.7999, below full scale.
    for (int i = 0; i < ramp.getNumSamples(); ++i)
        ramp.setSample (0, i, 1.0e-4f * static_cast<float> (i));
    const auto input = file ("ramp.wav");
    writeWav (input, ramp, 44100.0, 32);

    ASSERT_EQ (runRender ({ "--set", "active=off", input.getFullPathName(), file ("off.wav").getFullPathName() }).exitCode, 0);
    // Switched off, the samples come through unchanged and without delay, hence no tolerance.
    EXPECT_EQ (maxDifference (readWav (file ("off.wav")).samples, ramp), 0.0f);

    ASSERT_EQ (runRender ({ "--set", "mix=0", input.getFullPathName(), file ("dry.wav").getFullPathName() }).exitCode, 0);
    const auto dry = readWav (file ("dry.wav")).samples;
    // The delay is (0.00125 + 0.0004) * 44100 = 72.765 samples, a fraction that whole-sample
    // delays could not match.
    const auto dryDelay = (0.5f * 0.0025f + 0.0004f) * 44100.0f; // "Analytical", the default mode
    // Begins well after the first 73 samples, in which the delayed signal hasn't arrived yet. At
    // sample 200 the expected value is 0.0001 * (200 - 72.765), about 0.01272.
    for (int i = 200; i < ramp.getNumSamples(); i += 97)
        EXPECT_NEAR (dry.getSample (0, i), 1.0e-4f * (static_cast<float> (i) - dryDelay), 2e-6f) << i;
}

TEST_F (RenderTool, AutomationTakesEffectFromTheFirstBlockAtOrAfterItsTime)
{
    const auto input = stereoInput();
    // The run without a change is the yardstick for the one with it.
    ASSERT_EQ (runRender ({ input.getFullPathName(), file ("steady.wav").getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRender ({ "--automate", "mode=Binary@0.5", input.getFullPathName(), file ("moved.wav").getFullPathName() }).exitCode, 0);

    const auto steady = readWav (file ("steady.wav")).samples, moved = readWav (file ("moved.wav")).samples;
    const int change = 44 * 512; // 0.5 s is 22050 samples: the block starting at 22528 is the first at or after it
    // Up to the change the two files must be identical; the block before it starts at 22016, which
    // is too early for 0.5 s.
    EXPECT_EQ (maxDifference (steady, moved, 0, change), 0.0f);
    // Looks at a single block, so a change that came one block late would fail.
    EXPECT_GT (maxDifference (steady, moved, change, change + 512), 0.0f);
}

// Runs a table of wrong command lines and files. Whatever the fault, the renderer must say one
// line, end with code 2 and leave the folder as it was.
TEST_F (RenderTool, BadInputGivesExitCodeTwoAMessageAndNoOutput)
{
    const auto input = stereoInput (44100.0, 4410);
    // Serves several cases: as an input that isn't audio, as a file standing where a folder is
    // expected, and as the argument of --every-preset.
    const auto notWav = file ("notes.wav");
    notWav.replaceWithText ("these are not samples");
    const auto notPreset = file ("notes.vstpreset");
    notPreset.replaceWithText ("these are not settings");
    juce::MemoryBlock preset;
    ASSERT_TRUE (presetFile ("Slow Shimmer").loadFileAsData (preset));
    const auto truncatedPreset = file ("cut.vstpreset");
    // Keeps the first 100 bytes of a genuine preset, so it begins correctly but ends too soon.
    truncatedPreset.replaceWithData (preset.getData(), 100);
    const auto foreignPreset = file ("foreign.vstpreset");
    // Writes 32 other characters over the class ID, which follows the four-byte tag and the
    // four-byte version in a VST3 preset. The rest stays intact, so the file is well formed but
    // belongs to another plug-in.
    preset.copyFrom ("0123456789ABCDEF0123456789ABCDEF", 8, 32);
    foreignPreset.replaceWithData (preset.getData(), preset.getSize());
    const auto threeChannels = file ("three.wav");
    writeWav (threeChannels, testSignal (3, 1000), 44100.0, 16);
    const auto slow = file ("slow.wav");
    writeWav (slow, testSignal (1, 1000), 8000.0, 16);
    // Has the folders of a bundle and a module by the right name, but one that holds text.
    const auto junkBundle = file ("Junk.vst3");
    junkBundle.getChildFile ("Contents/x86_64-linux").createDirectory();
    junkBundle.getChildFile ("Contents/x86_64-linux/Junk.so").replaceWithText ("not a library");
    ASSERT_TRUE (file ("sub").createDirectory());
    ASSERT_TRUE (file ("folder.wav").createDirectory());

    const auto in = input.getFullPathName();
    const auto out = file ("out.wav").getFullPathName();
    // Full path of a name in the test folder, whether or not something is there.
    const auto at = [this] (const char* name) { return file (name).getFullPathName(); };

    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
    };
    // A vector and not an array, because one more case is added below for users whom file
    // permissions stop. The messages are fragments and often include the path, to show that the
    // right file is blamed.
    std::vector<Case> cases = {
        // The input: what is wrong with it, and with which file.
        { { at ("missing.wav"), out }, "the input " + at ("missing.wav") + " does not exist" },
        { { at ("sub"), out }, "the input " + at ("sub") + " is a folder, not a file" },
        { { notWav.getFullPathName(), out }, "notes.wav is not a WAV, AIFF, FLAC or Ogg Vorbis file" },
        { { threeChannels.getFullPathName(), out }, "has 3 channels" },
        { { slow.getFullPathName(), out }, "supported are 22050 to 192000 Hz" },
        // Where the files go: each destination is checked before the render starts.
        { { in, at ("no/such/folder/out.wav") }, "the output folder " + at ("no/such/folder") + " does not exist" },
        { { in, at ("notes.wav") + "/out.wav" }, at ("notes.wav") + " is not a folder (the output " + at ("notes.wav") + "/out.wav would go into it)" },
        { { in, at ("notes.wav") + "/deeper/out.wav" }, at ("notes.wav") + " is not a folder" },
        { { in, at ("folder.wav") }, "the output " + at ("folder.wav") + " is a folder, not a file" },
        { { "--plot", at ("nowhere/plot.png"), in, out }, "the plot folder " + at ("nowhere") + " does not exist" },
        { { "--plot", at ("notes.wav") + "/plot.png", in, out }, at ("notes.wav") + " is not a folder (the plot" },
        { { "--plot", at ("plot.jpg"), in, out }, "--plot draws a PNG picture: name it FILE.png, not '" + at ("plot.jpg") + "'" },
        { { in, at ("out.mp3") }, "name the output .wav (32-bit float), .flac, .aiff or .aif (24-bit)" },
        { { "--every-preset", notWav.getFullPathName(), in }, notWav.getFullPathName() + " is not a folder" },
        // The options.
        { { "--set", "speed=0.5", in, out }, "unknown parameter 'speed'" },
        { { "--set", "rate=1.5", in, out }, "rate takes a number from 0 to 1, such as 0.25 or 1, not '1.5'" },
        { { "--set", "rate=fast", in, out }, "rate takes a number from 0 to 1, such as 0.25 or 1, not 'fast'" },
        { { "--set", "mode=Jazz", in, out }, "'Jazz' is not a choice of mode" },
        { { "--set", "steps=3", in, out }, "'3' is not a choice of steps" },
        { { "--set", "active=maybe", in, out }, "active takes on or off" },
        { { "--automate", "mode=Binary", in, out }, "--automate takes ID=VALUE@SECONDS" },
        { { "--automate", "mode=Binary@soon", in, out }, "--automate mode=Binary@soon: 'soon' after the @ is not a number" },
        { { "--automate", "mode=Binary@-1", in, out }, "--automate mode=Binary@-1: the time -1 is negative" },
        { { "--automate", "mode@2", in, out }, "--automate takes ID=VALUE@SECONDS" },
        { { "--block", "0", in, out }, "--block takes a whole number of samples from 1 to 8192, such as 512 or 64, not '0'" },
        { { "--block", "9000", in, out }, "--block takes a whole number of samples from 1 to 8192" },
        { { "--start", "1e13", in, out }, "--start takes a number of quarter notes from -1e12 to 1e12, such as 64 or 1.5e3, not '1e13'" },
        { { "--list-presets", "foo" }, "--list-presets takes no other argument, not 'foo'" },
        { { "--plugin", at ("Nowhere.vst3"), in, out }, "no plug-in bundle at " + at ("Nowhere.vst3") },
        { { "--plugin", junkBundle.getFullPathName(), in, out }, "does not load" },
        { { "--frobnicate", in, out }, "unknown option" },
        { { in }, "expected INPUT and OUTPUT" },
        { { "--preset", "Jazz Odyssey", in, out }, "no factory preset named 'Jazz Odyssey'" },
        { { "--preset", at ("gone.vstpreset"), in, out }, "no preset file" },
        { { "--preset", notPreset.getFullPathName(), in, out }, "notes.vstpreset is not a VST3 preset" },
        { { "--preset", truncatedPreset.getFullPathName(), in, out }, "cut.vstpreset is truncated" },
        { { "--preset", foreignPreset.getFullPathName(), in, out }, "foreign.vstpreset is a preset for another plug-in" },
        { { "--preset", "Slow Shimmer", "--every-preset", folder.getFullPathName(), in }, "takes no --preset" },
    };
    // Mode bits stop every user but root from reading.
    if (geteuid() != 0)
    {
        const auto locked = file ("locked.wav");
        ASSERT_TRUE (input.copyFileTo (locked));
        ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
        // The expected text ends with the system's own reason, not just the statement that reading
        // failed.
        cases.push_back ({ { locked.getFullPathName(), out }, "cannot read the input " + locked.getFullPathName() + ": Permission denied" });
    }

    // Taken after the last fixture file is made, so that a difference can come from the renderer
    // alone.
    const auto before = namesIn (folder);
    for (const auto& c : cases)
    {
        const auto result = runRender (c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message)) << c.arguments.joinIntoString (" ") << " said: " << result.output;
        // Trimmed first, so the closing line break is allowed but none in between.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_EQ (namesIn (folder), before) << c.arguments.joinIntoString (" ") << ": nothing written, no temporary file left behind";
    }
}

// An error that comes up before rendering must not cost the user the file already at the output
// path.
TEST_F (RenderTool, FailedRunLeavesAnExistingOutputAlone)
{
    const auto input = stereoInput (44100.0, 4410);
    const auto out = file ("keep.wav");
    // Plain text in place of audio, so that replacing or emptying the file would be noticed.
    out.replaceWithText ("an earlier render");
    const auto result = runRender ({ "--plugin", file ("Nowhere.vst3").getFullPathName(), input.getFullPathName(), out.getFullPathName() });
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_EQ (out.loadFileAsString(), "an earlier render");
}

TEST_F (RenderTool, HelpDocumentsEveryOption)
{
    const auto result = runRender ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    // A new option has to be added to this list by hand; the test doesn't learn of it otherwise.
    for (const char* option : { "--demo", "--preset", "--list-presets", "--every-preset", "--set", "--automate", "--block", "--plugin",
                                "--internal", "--plot", "--step-lane", "--quiet", "--verbose", "--tempo", "--start", "--version" })
        EXPECT_TRUE (result.output.contains (option)) << option;

    const auto version = runRender ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    // Looks at the first line alone, since --version prints a second one about the plug-in, which
    // SaysWhichModuleItLoads checks.
    EXPECT_EQ (juce::StringArray::fromLines (version.output)[0], juce::String ("ferrolume-render ") + FERROLUME_VERSION);
}

TEST_F (RenderTool, ReadsAiffFlacAndOggVorbisAsWellAsWav)
{
    const auto signal = testSignal (2, 22050);
    // Writes the signal in the given format and hands back the file. Inside a lambda that returns
    // a value the check must be an expectation, so the null case is handled separately. The stream
    // is given up once the writer owns it.
    const auto write = [&] (juce::AudioFormat&& format, const juce::String& name, int bits) {
        const auto target = file (name);
        auto stream = target.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 2, bits, {}, 0));
        EXPECT_NE (writer, nullptr) << name;
        if (writer == nullptr)
            return target;
        stream.release();
        writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
        return target;
    };

    // The three lossless files store the signal at the same 24 bits, so they decode to equal
    // samples and their renders can be compared exactly.
    const auto wav = write (juce::WavAudioFormat(), "in.wav", 24);
    const auto aiff = write (juce::AiffAudioFormat(), "in.aiff", 24);
    const auto flac = write (juce::FlacAudioFormat(), "in.flac", 24);
    const auto ogg = write (juce::OggVorbisAudioFormat(), "in.ogg", 16);
    // A wrong extension does not matter: the content decides.
    ASSERT_TRUE (flac.copyFileTo (file ("flac-inside.wav")));

    const juce::StringArray settings { "--set", "mode=Difference", "--set", "steps=8" };
    // The output takes the input's whole name, such as in.flac.out.wav, so the renders don't
    // overwrite each other.
    const auto renderOf = [&] (const juce::File& input) {
        auto arguments = settings;
        const auto out = file (input.getFileName() + ".out.wav");
        arguments.addArray ({ input.getFullPathName(), out.getFullPathName() });
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, 0) << input.getFileName() << ": " << result.output;
        return readWav (out);
    };

    const auto fromWav = renderOf (wav);
    ASSERT_EQ (fromWav.samples.getNumSamples(), signal.getNumSamples());
    for (const auto& lossless : { aiff, flac, file ("flac-inside.wav") })
    {
        const auto rendered = renderOf (lossless);
        ASSERT_EQ (rendered.samples.getNumSamples(), signal.getNumSamples()) << lossless.getFileName();
        // No tolerance: the format of the input must leave no trace in the output.
        EXPECT_EQ (maxDifference (rendered.samples, fromWav.samples), 0.0f) << lossless.getFileName();
    }

    // Ogg Vorbis is lossy: the same length and rate, and close to the lossless render.
    const auto fromOgg = renderOf (ogg);
    // Checks the channels, the rate and the length, which may be off by up to 2048 samples; the
    // sound itself isn't compared here.
    ASSERT_EQ (fromOgg.samples.getNumChannels(), 2);
    EXPECT_EQ (fromOgg.sampleRate, 44100.0);
    EXPECT_NEAR (fromOgg.samples.getNumSamples(), signal.getNumSamples(), 2048);
}

// Renders one preset in four ways and expects the same samples, then checks that a setting after a
// preset wins over it.
TEST_F (RenderTool, PresetsByNameAndByFileGiveTheTablesSettingsWhichSetThenOverrides)
{
    const auto input = stereoInput (44100.0, 22050);
    const auto render = [&] (const juce::StringArray& options, const char* name) {
        auto arguments = options;
        arguments.addArray ({ input.getFullPathName(), file (name).getFullPathName() });
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readWav (file (name)).samples;
    };

    const auto* preset = findTessaryFactoryPreset ("Ladder Pulse");
    // The preset's fields are read in the next statement, so a null pointer must stop the test.
    ASSERT_NE (preset, nullptr);
    // Spells the table's entry out as single settings. This render is the measure for the others,
    // so the test also proves that the preset file agrees with the table.
    const juce::StringArray spelledOut { "--set", juce::String ("steps=") + preset->steps, "--set", "rate=" + juce::String (preset->rate),
                                         "--set", "depth=" + juce::String (preset->depth), "--set", "pattern=" + juce::String (preset->pattern),
                                         "--set", "mix=" + juce::String (preset->mix), "--set", juce::String ("mode=") + preset->mode };

    // The odd capitals check that a preset is found by name whatever its case.
    const auto byName = render ({ "--preset", "ladder PULSE" }, "name.wav");
    const auto byFile = render ({ "--preset", presetFile ("Ladder Pulse").getFullPathName() }, "file.wav");
    const auto bySettings = render (spelledOut, "settings.wav");
    const auto internal = render ({ "--internal", "--preset", "Ladder Pulse" }, "internal.wav");
    ASSERT_EQ (byName.getNumSamples(), 22050);
    EXPECT_EQ (maxDifference (byName, bySettings), 0.0f);
    EXPECT_EQ (maxDifference (byFile, bySettings), 0.0f);
    EXPECT_EQ (maxDifference (internal, bySettings), 0.0f);

    auto overridden = spelledOut;
    // Adds a second mode after the preset's own in the same list; the later of two settings for
    // one parameter counts.
    overridden.addArray ({ "--set", "mode=Binary" });
    EXPECT_EQ (maxDifference (render ({ "--preset", "Ladder Pulse", "--set", "mode=Binary" }, "over.wav"), render (overridden, "over-settings.wav")), 0.0f);
}

// Checks the list of presets line by line and then a whole --every-preset run with its files.
TEST_F (RenderTool, ListsThePresetsAndRendersThroughEveryOne)
{
    const auto listed = runRender ({ "--list-presets" });
    EXPECT_EQ (listed.exitCode, 0);
    for (const auto& preset : tessaryFactoryPresets())
    {
        // The position of the preset in the table is worked out from its address, which needs the
        // loop variable to be a reference. The list must therefore print the presets in the
        // table's order, one per line.
        const auto line = juce::StringArray::fromLines (listed.output)[static_cast<int> (&preset - tessaryFactoryPresets().data())];
        EXPECT_TRUE (line.startsWith (preset.name) && line.contains (preset.mode) && line.contains (preset.description)) << line;
        // The space in front keeps " 1 step " from matching the end of a longer number, and the
        // singular is expected for one step.
        EXPECT_TRUE (line.contains (juce::String (" ") + preset.steps + (juce::String (preset.steps) == "1" ? " step " : " steps "))) << line;
    }

    const auto input = stereoInput (44100.0, 11025);
    const auto out = file ("presets");
    const auto result = runRender ({ "--quiet", "--every-preset", out.getFullPathName(), input.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    for (const auto& preset : tessaryFactoryPresets())
    {
        // The files are named after the presets: one WAV of the input's length and one picture for
        // each.
        EXPECT_EQ (readWav (out.getChildFile (juce::String (preset.name) + ".wav")).samples.getNumSamples(), 11025) << preset.name;
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (out.getChildFile (juce::String (preset.name) + ".png")).isValid()) << preset.name;
    }
    const auto overview = juce::ImageFileFormat::loadFrom (out.getChildFile ("overview.png"));
    EXPECT_TRUE (overview.isValid());
    // Asks for more than 40 pixels of height per preset, so a picture that leaves presets out is
    // likely to fail.
    EXPECT_GT (overview.getHeight(), static_cast<int> (tessaryFactoryPresets().size()) * 40);
}

// Names the input as a destination in several disguises. Each must be refused before the file is
// touched.
TEST_F (RenderTool, NothingIsEverWrittenOverTheInput)
{
    const auto input = stereoInput (44100.0, 4410);
    juce::MemoryBlock original;
    ASSERT_TRUE (input.loadFileAsData (original));
    ASSERT_TRUE (file ("sub").createDirectory());
    const auto symbolicLink = file ("link.wav");
    ASSERT_TRUE (input.createSymbolicLink (symbolicLink, true));
    const auto hardLink = file ("hard.wav");
    // A hard link is a second name for the same file and has nothing to follow, so comparing
    // resolved paths would not reveal it.
    ASSERT_EQ (::link (input.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    const auto pictureLink = file ("picture.png"); // a plot's name, and the input
    ASSERT_TRUE (input.createSymbolicLink (pictureLink, true));
    const auto in = input.getFullPathName();

    // The cases cover the same path, a detour through a subfolder, both kinds of link, an input
    // that is itself a link, and a plot. In the last one the input has the name that
    // --every-preset would give to one of its renders.
    const juce::StringArray cases[] = {
        { in, in },
        { in, folder.getFullPathName() + "/sub/../input.wav" },
        { in, symbolicLink.getFullPathName() },
        { in, hardLink.getFullPathName() },
        { symbolicLink.getFullPathName(), in },
        { "--plot", pictureLink.getFullPathName(), in, file ("out.wav").getFullPathName() },
        { "--plot", pictureLink.getFullPathName(), pictureLink.getFullPathName(), file ("out.wav").getFullPathName() },
        { "--every-preset", folder.getFullPathName(), file ("Sixteenth Gate.wav").getFullPathName() },
    };
    // The table holds paths, so the file for its last case can be created after it, as long as it
    // exists before the loop.
    ASSERT_TRUE (input.copyFileTo (file ("Sixteenth Gate.wav")));

    for (const auto& arguments : cases)
    {
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, 2) << arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains ("is the input file")) << arguments.joinIntoString (" ") << " said: " << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        juce::MemoryBlock now;
        // Read again after each run, so the message names the command that did the damage.
        ASSERT_TRUE (input.loadFileAsData (now));
        EXPECT_TRUE (now == original) << arguments.joinIntoString (" ") << " changed the input";
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

// Fills the folder with files the user might have put there, then checks which of them survive.
TEST_F (RenderTool, EveryPresetReplacesOnlyItsOwnFilesInTheFolder)
{
    const auto input = stereoInput (44100.0, 2205);
    const auto out = file ("presets");
    ASSERT_TRUE (out.createDirectory());
    const auto mine = out.getChildFile ("my notes.txt");
    // Begins like the overview.png that the renderer writes, to catch a clean-up that goes by the
    // start of the name.
    const auto myPicture = out.getChildFile ("overview-by-hand.png");
    mine.replaceWithText ("keep me");
    myPicture.replaceWithText ("keep me too");
    // Has the name of one of the presets' renders, so this one is to be replaced.
    out.getChildFile ("Slow Chop.wav").replaceWithText ("an older render");

    const auto result = runRender ({ "--quiet", "--every-preset", out.getFullPathName(), input.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (mine.loadFileAsString(), "keep me");
    EXPECT_EQ (myPicture.loadFileAsString(), "keep me too");
    EXPECT_EQ (readWav (out.getChildFile ("Slow Chop.wav")).samples.getNumSamples(), 2205);
}

// Cuts good files short and checks that the renderer compares the length in the header with what
// the file holds.
TEST_F (RenderTool, AFileCutShortIsRefusedNamingBothLengths)
{
    const auto signal = testSignal (2, 44100);
    // Functions that make a format, because the cases are constant and each file gets a format
    // object of its own.
    const auto wav = [] { return std::make_unique<juce::WavAudioFormat>(); };
    const auto aiff = [] { return std::make_unique<juce::AiffAudioFormat>(); };
    const auto flac = [] { return std::make_unique<juce::FlacAudioFormat>(); };
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioFormat>()> format;
        int bits;
        int bytesCut;      // 0: cut to a third
        const char* holds; // what the message must say the file holds, when known
    };
    // A 16-bit stereo frame has 4 bytes, so one byte less spoils the last frame and leaves 44099,
    // or 44099 / 44100 = 0.99998 s. Compressed files and those cut to a third state no length
    // here; for them it is enough that the message gives another one than the header's.
    const Case cases[] = {
        { "third16.wav", wav, 16, 0, nullptr },
        { "third32.wav", wav, 32, 0, nullptr },
        { "third24.aiff", aiff, 24, 0, nullptr },
        { "third16.flac", flac, 16, 0, nullptr },
        { "third24.flac", flac, 24, 0, nullptr },
        // One byte short: one sample frame fewer, which the message must show.
        { "byte16.wav", wav, 16, 1, "0.99998 s (44099 samples)" },
        { "byte32.wav", wav, 32, 1, "0.99998 s (44099 samples)" },
        { "byte24.aiff", aiff, 24, 1, "0.99998 s (44099 samples)" },
        { "byte24.flac", flac, 24, 1, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto whole = file (juce::String ("whole-") + c.name);
        {
            // The block ends the writer's life, which completes the file before it is read back
            // below.
            auto stream = whole.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (c.format()->createWriterFor (stream.get(), 44100.0, 2, c.bits, {}, 0));
            ASSERT_NE (writer, nullptr) << c.name;
            stream.release();
            writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
        }
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto cut = file (c.name);
        // Takes one byte off or keeps a third of the file; the header at the start survives in
        // both cases, so the claimed length stays readable.
        const auto kept = c.bytesCut > 0 ? bytes.getSize() - static_cast<size_t> (c.bytesCut) : bytes.getSize() / 3;
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), kept));

        // The whole file renders; the cut one is refused with both lengths and nothing written.
        ASSERT_EQ (runRender ({ whole.getFullPathName(), file ("whole-out.wav").getFullPathName() }).exitCode, 0) << c.name;
        const auto result = runRender ({ cut.getFullPathName(), file ("out.wav").getFullPathName() });
        EXPECT_EQ (result.exitCode, 2) << c.name;
        EXPECT_TRUE (result.output.contains ("its header claims 1.00000 s (44100 samples), the file holds ")) << c.name << " said: " << result.output;
        // What follows these words is the length the renderer found, cleared of the line break.
        const auto held = result.output.fromFirstOccurrenceOf ("the file holds ", false, false).trim();
        // Must be there and must not repeat the header's claim.
        EXPECT_TRUE (held.isNotEmpty() && ! held.startsWith ("1.00000 s")) << c.name << " said: " << result.output;
        if (c.holds != nullptr)
            EXPECT_EQ (held, c.holds) << c.name;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_FALSE (file ("out.wav").exists()) << c.name;
    }
}

// Renders the same input to each format and compares with the float WAV.
TEST_F (RenderTool, FlacAndAiffOutputsHoldTheWavOutputTo24Bits)
{
    const auto input = stereoInput (48000.0, 24000);
    const auto renderTo = [&] (const juce::String& name) {
        const auto result = runRender ({ "--set", "mode=Difference", input.getFullPathName(), file (name).getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << name << ": " << result.output;
    };
    renderTo ("out.wav");
    const auto reference = readWav (file ("out.wav"));
    ASSERT_EQ (reference.samples.getNumSamples(), 24000);

    // The last name checks that the extension is recognised in capitals.
    for (const char* name : { "out.flac", "out.aiff", "out.aif", "OUT.FLAC" })
    {
        renderTo (name);
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (name)));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_EQ (reader->bitsPerSample, 24u) << name;
        EXPECT_EQ (reader->sampleRate, 48000.0) << name;
        juce::AudioBuffer<float> samples (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        ASSERT_EQ (samples.getNumSamples(), 24000) << name;
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);
        // One step of a 24-bit sample is 1 / 8388608, so the bound is one and a half steps, enough
        // for rounding to the nearest one.
        EXPECT_LE (maxDifference (samples, reference.samples), 1.5f / 8388608.0f) << name;
        const auto formatName = juce::String (name).endsWithIgnoreCase ("flac") ? "FLAC" : "AIFF";
        // Asks the reader that recognised the content, so a file with the right name but the wrong
        // format inside fails.
        EXPECT_TRUE (reader->getFormatName().startsWithIgnoreCase (formatName)) << name << " is " << reader->getFormatName();
    }
}

// Compares the peak memory of a short and a long render, to show that the audio passes through in
// pieces.
TEST_F (RenderTool, ALongRenderTakesNoMoreMemoryThanAShortOne)
{
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "a sanitizer's shadow memory and quarantine are in every figure";
 #endif
#endif

    // Peak resident memory of each render, read when the render has ended (this process's children).
    const auto peakOfRender = [&] (const juce::File& input) {
        const auto result = runRender ({ "--quiet", "--plot", file ("plot.png").getFullPathName(), input.getFullPathName(),
                                         file ("long-out.flac").getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        rusage usage {};
        // Reports the largest peak among the children waited for so far, not that of the last one,
        // and on Linux in kilobytes.
        getrusage (RUSAGE_CHILDREN, &usage);
        return static_cast<double> (usage.ru_maxrss) / 1024.0; // MB
    };

    // Writes the same second again and again, so the test itself doesn't hold the long signal
    // either.
    const auto writeTone = [&] (const juce::String& name, int seconds) {
        const auto target = file (name);
        auto stream = target.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 22050.0, 2, 16, {}, 0));
        stream.release();
        juce::AudioBuffer<float> second (2, 22050);
        for (int i = 0; i < 22050; ++i)
            second.setSample (0, i, 0.4f * std::sin (0.05f * static_cast<float> (i))), second.setSample (1, i, 0.3f * std::sin (0.07f * static_cast<float> (i)));
        for (int s = 0; s < seconds; ++s)
            writer->writeFromAudioSampleBuffer (second, 0, 22050);
        return target;
    };

    // The short render has to come first: the figure can't go down, so after a larger one it would
    // repeat that peak and the difference would be zero.
    const auto shortPeak = peakOfRender (writeTone ("short.wav", 5));
    // Eight minutes: 21 million samples, 85 MB as floats, which a render holding the audio would add.
    const auto longPeak = peakOfRender (writeTone ("long.wav", 480));
    EXPECT_LT (longPeak, 100.0);
    // What a render that held the audio would add is five times this bound; the rest varies with
    // the threads the machine's load leaves running at once (16.2 MB seen on a loaded machine).
    EXPECT_LT (longPeak - shortPeak, 32.0) << "short: " << shortPeak << " MB, long: " << longPeak << " MB";
}

// The output of a fixed short input and settings must not drift. To regenerate the reference after
// an intended change of sound, run `make update-render-reference` (this test with
// FERROLUME_REGENERATE_REFERENCE=1, which writes tests/data/render-reference.wav and then skips, as
// it compared nothing) and commit the file.
TEST_F (RenderTool, MatchesTheCommittedReferenceRender)
{
    const auto input = file ("reference-input.wav");
    // Seed, length, rate and bit depth are part of the reference: changing one of them changes the
    // render.
    writeWav (input, testSignal (2, 8820, 7), 22050.0, 24);
    const auto out = file ("reference-output.wav");
    const auto result = runRender ({ "--set", "mode=Difference", "--set", "steps=8", "--set", "rate=0.8", "--set", "depth=0.9",
                                     "--automate", "pattern=0.9@0.2", "--block", "100", input.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const juce::File reference (FERROLUME_RENDER_REFERENCE);
    // Whatever the variable holds, as long as it isn't empty, turns the test into a writer of the
    // reference.
    if (juce::SystemStats::getEnvironmentVariable ("FERROLUME_REGENERATE_REFERENCE", {}).isNotEmpty())
    {
        ASSERT_TRUE (out.copyFileTo (reference)) << reference.getFullPathName();
        GTEST_SKIP() << "wrote " << reference.getFullPathName() << ": not a comparison (FERROLUME_REGENERATE_REFERENCE is set)";
    }

    const auto expected = readWav (reference);
    const auto actual = readWav (out);
    // Lengths and channels are asserted first because the comparison below reads both buffers at
    // the same places.
    ASSERT_EQ (actual.samples.getNumSamples(), expected.samples.getNumSamples());
    ASSERT_EQ (actual.samples.getNumChannels(), expected.samples.getNumChannels());
    // Allows a difference of a millionth, about -120 dB, and doesn't demand equal bits.
    EXPECT_LE (maxDifference (actual.samples, expected.samples), 1.0e-6f);
}

TEST_F (RenderTool, SyncedRenderFromALaterBeatMatchesTheSameStretchOfARenderFromTheStart)
{
    // 120 bpm, 1/16 steps, 16 of them, "Difference": bar 2 (quarter note 4) is the second pass,
    // 2 s into the song. The render from there sees the same input from that point.
    constexpr double sampleRate = 44100.0;
    // At 120 beats per minute four quarter notes take 2 s, which are 88200 samples, so the second
    // render starts exactly one pass of 16 sixteenth steps later. It lasts the remaining 2 s.
    constexpr int offset = 88200, length = 4 * 44100, settle = 22050; // settle: 0.5 s
    const auto whole = testSignal (2, length, 7);
    juce::AudioBuffer<float> later (2, length - offset);
    // The later input is a copy of the same samples, not a new signal, so that sample i of one
    // render belongs to sample offset + i of the other.
    for (int c = 0; c < 2; ++c)
        later.copyFrom (c, 0, whole, c, offset, length - offset);
    writeWav (file ("whole.wav"), whole, sampleRate, 32);
    writeWav (file ("later.wav"), later, sampleRate, 32);

    const juce::StringArray synced { "--quiet", "--set", "sync=on", "--set", "steps=16", "--set", "mode=Difference", "--set", "rate=0.781", "--tempo", "120" };
    const auto run = [&] (const juce::StringArray& extra, const char* in, const char* out) {
        auto arguments = synced;
        arguments.addArray (extra);
        arguments.addArray ({ file (in).getFullPathName(), file (out).getFullPathName() });
        const auto outcome = runRender (arguments);
        EXPECT_EQ (outcome.exitCode, 0) << outcome.output;
        return readWav (file (out)).samples;
    };

    const auto fromStart = run ({}, "whole.wav", "from-start.wav");
    // Uses blocks of 300, unlike the first run, so agreement also shows that the steps don't hang
    // on the block size.
    const auto fromBar2 = run ({ "--start", "4", "--block", "300" }, "later.wav", "from-bar-2.wav");
    ASSERT_EQ (fromBar2.getNumSamples(), length - offset);

    float worst = 0.0f;
    // Leaves out the first half second, in which the later render starts from rest while the other
    // has a past.
    for (int c = 0; c < 2; ++c)
        for (int i = settle; i < fromBar2.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (fromBar2.getSample (c, i) - fromStart.getSample (c, offset + i)));
    // What stays is the level glide's own rounding: a one-pole glide in single precision comes to
    // rest a few units in the last place from its target, where depends on its history (about
    // -97 dB here, -104 dB in "Binary"). A step or a pass out of place would differ by -60 dB or
    // more.
    EXPECT_LT (worst, 5.0e-5f) << "-86 dB";

    // Two runs of one command write the same file.
    run ({}, "whole.wav", "again.wav");
    juce::MemoryBlock first, second;
    ASSERT_TRUE (file ("from-start.wav").loadFileAsData (first) && file ("again.wav").loadFileAsData (second));
    // Compares the whole files, header included, so nothing that changes from run to run may get
    // into them.
    EXPECT_EQ (first, second);

    // A tempo of zero, a word, a start beyond the range and a bare minus sign: each must end with
    // code 2 even with --demo, which needs no input file.
    for (const auto& bad : { juce::StringArray { "--tempo", "0" }, { "--tempo", "fast" }, { "--start", "1e13" }, { "--start", "-" } })
    {
        auto arguments = bad;
        arguments.addArray ({ "--demo", file ("bad.wav").getFullPathName() });
        EXPECT_EQ (runRender (arguments).exitCode, 2) << bad.joinIntoString (" ");
    }
}

TEST_F (RenderTool, AnInterruptedRenderLeavesNoFileBehind)
{
    // Five minutes rendered one sample at a time: long enough to be interrupted on the way.
    const auto input = file ("long.wav");
    {
        auto stream = input.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 22050.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        const auto second = testSignal (1, 22050);
        // Writes one second 300 times, which gives 6.6 million blocks of a single sample to
        // render.
        for (int s = 0; s < 300; ++s)
            writer->writeFromAudioSampleBuffer (second, 0, 22050);
    }
    // Taken before out.wav exists, which is why that name is added to the expected list further
    // down.
    const auto before = namesIn (folder);
    file ("out.wav").replaceWithText ("an earlier render");

    struct Case
    {
        int signal;
        const char* name;
    };
    for (const auto& c : { Case { SIGINT, "SIGINT" }, Case { SIGTERM, "SIGTERM" }, Case { SIGHUP, "SIGHUP" } })
    {
        // Needs RenderProcess because runRender comes back just when the renderer has ended, too
        // late to send a signal.
        RenderProcess render ({ "--quiet", "--block", "1", "--plot", file ("plot.png").getFullPathName(), input.getFullPathName(), file ("out.wav").getFullPathName() });
        ASSERT_TRUE (render.started());

        // The render is under way once samples have reached the output's temporary file.
        const auto writing = [this] {
            // Looks for the hidden name that begins with the output's own. A size above zero means
            // that rendering has begun, while an empty file could still belong to the
            // preparations.
            for (const auto& name : namesIn (folder))
                if (name.startsWith (".out.wav.") && file (name).getSize() > 0)
                    return true;
            return false;
        };
        // Also stops when the renderer ends by itself, or a failure at its start would keep the
        // test here for good.
        while (! writing() && ! render.hasEnded())
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        ASSERT_FALSE (render.hasEnded()) << c.name << ": the render ended before it could be interrupted: " << render.wait().output;

        render.signal (c.signal);
        const auto ending = render.wait();
        // The usual code of a program ended by a signal: 130 for SIGINT, 143 for SIGTERM and 129
        // for SIGHUP. The renderer has to catch the signal and exit itself; if the signal killed
        // it, the exit code here would be -1.
        EXPECT_EQ (ending.exitCode, 128 + c.signal) << c.name << ": " << ending.output;
        EXPECT_TRUE (ending.output.contains (juce::String ("interrupted by ") + c.name)) << ending.output;
        EXPECT_EQ (ending.output.trim().indexOfChar ('\n'), -1) << "one line: " << ending.output;
        auto expected = before;
        expected.add ("out.wav");
        // namesIn sorts its list, so the added name has to be put in its place.
        expected.sort (false);
        EXPECT_EQ (namesIn (folder), expected) << c.name << ": no temporary file, no plot";
        // The earlier file must survive, so the output may take its place just at the end of a
        // complete render.
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render") << c.name;
    }
}

namespace
{
// Passed to RenderProcess to run between fork and exec, so the limit hits the renderer and not the
// test, which has larger files to write.
void limitFilesTo16KiB()
{
    // Sets the soft and the hard limit alike, so the renderer can't raise it again.
    rlimit limit { 16384, 16384 };
    setrlimit (RLIMIT_FSIZE, &limit);
    signal (SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the program
}
} // namespace

// Lets the writing of the audio or the plot fail in the middle, by a tiny file system or a limit
// on the file size, and checks the message and what stays behind.
TEST_F (RenderTool, AFullDiskLeavesNothingBehindAndSaysWhy)
{
    // A second of stereo makes a 353 KB output and a plot of tens of KB: neither fits a 4 KiB
    // file system, nor under a file size limit of 16 KiB, where a very short one's output does.
    const auto second = stereoInput (44100.0, 44100);
    const auto blip = file ("blip.wav");
    // 400 stereo frames of floats make 3200 bytes plus the header, so this audio fits under the
    // limit and the failure must come from the plot.
    writeWav (blip, testSignal (2, 400), 44100.0, 32);
    const auto full = file ("full");
    // Stays mounted to the end of the test. If mounting isn't allowed, the two cases that need it
    // are left out and the others still run.
    const SmallFileSystem small (full, "size=4k");
    // A run without limits that measures both files. The two assertions below make sure that 16
    // KiB really lies between the audio and the plot.
    const auto reference = runRender ({ "--plot", file ("blip.png").getFullPathName(), blip.getFullPathName(), file ("blip-out.wav").getFullPathName() });
    ASSERT_EQ (reference.exitCode, 0) << reference.output;
    ASSERT_LT (file ("blip-out.wav").getSize(), 16384);
    ASSERT_GT (file ("blip.png").getSize(), 16384) << "the plot must be larger than the limit";
    // Removed again so that these files aren't part of the listing taken before the cases.
    file ("blip-out.wav").deleteFile();
    file ("blip.png").deleteFile();
    file ("out.wav").replaceWithText ("an earlier render");

    struct Case
    {
        const char* what;
        bool onTmpfs; // else under the file size limit
        juce::StringArray arguments;
        juce::String message;
    };
    const auto in = second.getFullPathName();
    // In the two plot cases the audio could be written, yet out.wav must keep its old content: a
    // run that fails at the plot replaces nothing.
    const Case cases[] = {
        { "the audio on a full disk", true, { in, full.getChildFile ("out.wav").getFullPathName() }, "writing " + full.getChildFile ("out.wav").getFullPathName() + " failed: No space left on device" },
        { "the plot on a full disk", true, { "--plot", full.getChildFile ("plot.png").getFullPathName(), in, file ("out.wav").getFullPathName() }, "writing " + full.getChildFile ("plot.png").getFullPathName() + " failed: No space left on device" },
        { "the audio over the file size limit", false, { in, file ("out.wav").getFullPathName() }, "writing " + file ("out.wav").getFullPathName() + " failed: File too large" },
        { "the plot over the file size limit", false, { "--plot", file ("plot.png").getFullPathName(), blip.getFullPathName(), file ("out.wav").getFullPathName() }, "writing " + file ("plot.png").getFullPathName() + " failed: File too large" },
    };

    const auto before = namesIn (folder);
    for (const auto& c : cases)
    {
        if (c.onTmpfs && ! small.mounted())
        {
            // Imitates googletest's own line, because GTEST_SKIP would end the whole test and not
            // just this case.
            std::cout << "[ SKIPPED  ] " << c.what << ": " << small.why() << std::endl;
            continue;
        }
        RenderProcess render (c.arguments, c.onTmpfs ? nullptr : limitFilesTo16KiB);
        const auto ending = render.wait();
        EXPECT_EQ (ending.exitCode, 2) << c.what << ": " << ending.output;
        EXPECT_TRUE (ending.output.contains (c.message)) << c.what << " said: " << ending.output;
        EXPECT_EQ (ending.output.trim().indexOfChar ('\n'), -1) << "one line: " << ending.output;
        EXPECT_EQ (namesIn (folder), before) << c.what << ": nothing left behind, nothing replaced";
        // Holds without the mount too, since the folder is then simply empty.
        EXPECT_EQ (namesIn (full), juce::StringArray()) << c.what;
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render") << c.what;
    }
}

// Names a destination that can't be written in each role and checks that the refusal comes before
// the plug-in is loaded.
TEST_F (RenderTool, AnUnwritableFolderIsRefusedBeforeRendering)
{
    // Root writes whatever the mode bits say: for root, the folder is a read-only file system.
    const auto locked = file ("locked");
    ASSERT_TRUE (locked.createDirectory());
    // Stays empty for ordinary users, which the end of the test uses to tell whether the mode bits
    // have to be put back.
    std::unique_ptr<SmallFileSystem> readOnly;
    juce::String reason = "Permission denied";
    if (geteuid() == 0)
    {
        // A read-only mount refuses root as well, with a reason of its own, so the expected text
        // changes with it.
        readOnly = std::make_unique<SmallFileSystem> (locked, "size=64k", MS_RDONLY);
        if (! readOnly->mounted())
            GTEST_SKIP() << "running as root, whom mode bits do not stop, and " << readOnly->why();
        reason = "Read-only file system";
    }
    else
        ASSERT_EQ (chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);

    const auto input = stereoInput (44100.0, 44100).getFullPathName();
    const auto out = file ("out.wav").getFullPathName();
    struct Case
    {
        juce::StringArray arguments;
        juce::String message;
    };
    // In the last case the folder itself doesn't exist yet; the message must name the one in which
    // it would have to be made.
    const Case cases[] = {
        { { "--plot", locked.getChildFile ("plot.png").getFullPathName(), input, out }, "cannot write in the plot folder " },
        { { input, locked.getChildFile ("out.wav").getFullPathName() }, "cannot write in the output folder " },
        { { "--every-preset", locked.getFullPathName(), input }, "cannot write in the --every-preset folder " },
        { { "--every-preset", locked.getChildFile ("presets").getFullPathName(), input }, "cannot write in the --every-preset folder " },
    };

    const auto before = namesIn (folder);
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        // A run that got as far as loading would print a line about the plug-in, so the check for
        // a single line proves that it didn't.
        arguments.insert (0, "--verbose"); // which tells when the plug-in is loaded
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, 2) << arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message + locked.getFullPathName() + ": " + reason)) << arguments.joinIntoString (" ") << " said: " << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "refused before anything else, in one line: " << result.output;
        EXPECT_EQ (namesIn (folder), before);
    }
    // Makes the folder writable again before the fixture deletes it. For root the mount goes
    // instead.
    if (readOnly == nullptr)
        chmod (locked.getFullPathName().toRawUTF8(), 0755);
}

// A change takes effect at the start of a block, so one timed after the last start has no block
// left. That is a warning, not an error.
TEST_F (RenderTool, AChangeAfterTheLastBlockIsWarnedAboutAndTheRenderStillMade)
{
    // 44100 samples in blocks of 512: the last block starts at sample 44032, 0.99846 s.
    const auto input = stereoInput (44100.0, 44100);
    struct Case
    {
        const char* change;
        bool warned;
    };
    // The last block starts at 44032 / 44100 = 0.998458 s. A change at 0.999 s, sample 44056,
    // comes after that and is lost, while one at 0.998 s, sample 44012, is still picked up by it.
    const Case cases[] = {
        { "mode=Binary@20", true },
        { "mode=Binary@1", true },
        { "mode=Binary@0.999", true },
        { "mode=Binary@0.998", false },
        { "mode=Binary@1e-1", false },
    };

    for (const auto& c : cases)
    {
        const auto out = file ("out.wav");
        // Deleted so that the length checked below can't come from the previous case.
        out.deleteFile();
        const auto result = runRender ({ "--automate", c.change, input.getFullPathName(), out.getFullPathName() });
        // Warned about or not, the render counts as a success.
        EXPECT_EQ (result.exitCode, 0) << c.change << ": " << result.output;
        EXPECT_EQ (readWav (out).samples.getNumSamples(), 44100) << c.change;
        if (c.warned)
            EXPECT_TRUE (result.output.startsWith (juce::String ("ferrolume-render: warning: --automate ") + c.change + " comes after the input's last block (the input is 1 s long, its last block of 512 starts at 0.998458 s) and changes nothing"))
                << result.output;
        else
            EXPECT_TRUE (result.output.isEmpty()) << c.change << ": " << result.output;
    }
}

// Compares the path the renderer reports with the real module, both for --version and for a
// verbose render.
TEST_F (RenderTool, SaysWhichModuleItLoads)
{
    // The build tree's renderer loads the build tree's module; --plugin another, --internal none.
    const auto builtModule = juce::File (juce::String (std::filesystem::canonical (FERROLUME_BUILT_VST3_MODULE).string()));
    ASSERT_TRUE (builtModule.existsAsFile());
    // The module lies at Contents, then the machine's folder, then the file, so the bundle is
    // three levels up.
    const auto builtBundle = builtModule.getParentDirectory().getParentDirectory().getParentDirectory();
    // Resolved to its canonical form like the module above, since a temporary folder reached
    // through a link would otherwise give another text than the one reported.
    const auto copy = juce::File (juce::String (std::filesystem::canonical (folder.getFullPathName().toStdString()).string())).getChildFile ("Copy.vst3");
    ASSERT_TRUE (builtBundle.copyDirectoryTo (copy));
    const auto copiedModule = copy.getChildFile ("Contents").getChildFile (builtModule.getParentDirectory().getFileName()).getChildFile ("Copy.so");
    // The module is looked for under the bundle's own name, as RenderPluginChoice shows, so
    // Copy.vst3 needs a Copy.so.
    ASSERT_TRUE (copy.getChildFile ("Contents").getChildFile (builtModule.getParentDirectory().getFileName()).getChildFile (builtModule.getFileName()).moveFileTo (copiedModule));

    struct Case
    {
        juce::StringArray options;
        juce::String plugin;
    };
    const Case cases[] = {
        { {}, builtModule.getFullPathName() },
        { { "--plugin", copy.getFullPathName() }, copiedModule.getFullPathName() },
        { { "--internal" }, "the processor built into this program" },
    };

    for (const auto& c : cases)
    {
        auto version = c.options;
        version.add ("--version");
        const auto said = runRender (version);
        EXPECT_EQ (said.exitCode, 0) << said.output;
        const auto lines = juce::StringArray::fromLines (said.output.trim());
        // The second line is read next, so the number of lines is asserted.
        ASSERT_EQ (lines.size(), 2) << said.output;
        EXPECT_EQ (lines[1], "plug-in: " + c.plugin);

        auto verbose = c.options;
        verbose.addArray ({ "--verbose", "--demo", file ("out.wav").getFullPathName() });
        const auto rendered = runRender (verbose);
        EXPECT_EQ (rendered.exitCode, 0) << rendered.output;
        // The line break at the end makes the whole path count; without it a longer path that
        // begins the same would pass.
        EXPECT_TRUE (rendered.output.contains ("ferrolume-render: plug-in " + c.plugin + "\n")) << rendered.output;
        EXPECT_TRUE (rendered.output.contains ("ferrolume-render: wrote " + file ("out.wav").getFullPathName())) << rendered.output;
    }
}

// Checks the files in two parts: the header against floatWavHeader, the samples against what
// JUCE's writer makes of them.
TEST_F (RenderTool, WritesTheStandardFloatWavWithTheSampleBytesOfBefore)
{
    // The renderer used to write through JUCE's WAV writer (a 16-byte "fmt " chunk and no "fact"
    // chunk). Its files now have the standard header, and the very bytes that writer gives the
    // same samples.
    const auto stereo = file ("stereo.wav");
    writeWav (stereo, testSignal (2, 8820, 7), 22050.0, 24);
    const auto mono = file ("mono.wav");
    writeWav (mono, testSignal (1, 5000), 48000.0, 16);
    struct Case
    {
        juce::StringArray arguments;
        int channels, rate, frames;
    };
    // One stereo and one mono render, at different rates, lengths and input bit depths. The
    // output's path is added in the loop.
    const Case cases[] = {
        { { "--set", "mode=Difference", "--set", "steps=8", "--automate", "pattern=0.9@0.2", "--block", "100", stereo.getFullPathName() }, 2, 22050, 8820 },
        { { mono.getFullPathName() }, 1, 48000, 5000 },
    };

    for (const auto& c : cases)
    {
        const auto out = file ("out.wav");
        auto arguments = c.arguments;
        arguments.add (out.getFullPathName());
        const auto result = runRender (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        juce::MemoryBlock written;
        ASSERT_TRUE (out.loadFileAsData (written));
        const auto header = floatWavHeader (c.channels, c.rate, c.frames);
        // For the stereo case the samples take 8820 * 2 * 4 = 70560 bytes, with nothing after
        // them.
        ASSERT_EQ (written.getSize(), header.getSize() + static_cast<size_t> (c.frames * c.channels) * 4);
        EXPECT_EQ (std::memcmp (written.getData(), header.getData(), header.getSize()), 0) << "the header of floatWavHeader (RenderFloatWav checks its fields)";

        const auto samples = readWav (out).samples;
        ASSERT_EQ (samples.getNumSamples(), c.frames);
        // Reads the render and writes it once more through JUCE, so a difference can lie just in
        // how the two writers store equal samples.
        writeWav (file ("before.wav"), samples, c.rate, 32); // as the renderer called JUCE's writer
        // The headers differ in length and chunks, so the data chunks are taken out and compared
        // by themselves.
        const auto before = dataChunkOf (file ("before.wav"));
        ASSERT_EQ (before.getSize(), static_cast<size_t> (c.frames * c.channels) * 4);
        EXPECT_TRUE (dataChunkOf (out) == before) << c.channels << " channels: the sample bytes differ from those of before";
    }
}

namespace
{
/** What libsndfile notes while it opens a file (its log), or nothing when it cannot be loaded. */
std::optional<juce::String> libsndfileLog (const juce::File& file)
{
    // Must have the layout of libsndfile's SF_INFO, since the library fills it through a plain
    // pointer: a 64-bit frame count and then five ints.
    struct Info
    {
        juce::int64 frames;
        int sampleRate, channels, format, sections, seekable;
    };
    // Loaded at run time, so the tests build and run on machines without the library.
    auto* library = dlopen ("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return std::nullopt;
    // The types are written by hand and nothing checks them against the library, so they must
    // match its documented C functions.
    const auto open = reinterpret_cast<void* (*) (const char*, int, Info*)> (dlsym (library, "sf_open"));
    const auto command = reinterpret_cast<int (*) (void*, int, void*, int)> (dlsym (library, "sf_command"));
    const auto close = reinterpret_cast<int (*) (void*)> (dlsym (library, "sf_close"));
    constexpr int readOnly = 0x10, getLogInfo = 0x1001;
    // Stands until the file is opened. It has no frame count, so a caller that looks for one fails
    // with this text in the message.
    juce::String log = "libsndfile did not open the file";
    Info info {};
    if (auto* sound = open != nullptr ? open (file.getFullPathName().toRawUTF8(), readOnly, &info) : nullptr)
    {
        // Filled with zeros so that the text is terminated even if the command writes nothing.
        char text[8192] = {};
        command (sound, getLogInfo, text, sizeof (text));
        // The frame count is added to the log so that one text answers both questions: whether
        // there were complaints and whether the length is right.
        log = juce::String (text) + "frames: " + juce::String (info.frames);
        close (sound);
    }
    // The log is a copy by now, so nothing points into the library any more.
    dlclose (library);
    return log;
}
} // namespace

// Lets sox and libsndfile, whichever are installed, read a stereo and a mono render and looks for
// complaints in what they say.
TEST_F (RenderTool, StrictReadersReadTheFloatWavWithoutAWarning)
{
    const auto stereo = file ("stereo.wav");
    writeWav (stereo, testSignal (2, 4410), 44100.0, 16);
    ASSERT_EQ (runRender ({ stereo.getFullPathName(), file ("stereo-out.wav").getFullPathName() }).exitCode, 0);
    const auto mono = file ("mono.wav");
    writeWav (mono, testSignal (1, 4410), 44100.0, 16);
    ASSERT_EQ (runRender ({ mono.getFullPathName(), file ("mono-out.wav").getFullPathName() }).exitCode, 0);

    const auto sox = onPath ("sox");
    // Both output streams are read, as warnings usually go to stderr.
    const auto soxSays = [&] (const juce::StringArray& arguments) {
        juce::StringArray command { sox.getFullPathName() };
        command.addArray (arguments);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
        return process.readAllProcessOutput();
    };

    // The writer of before (the committed reference) drew a warning from both readers; each of
    // the renderer's outputs draws none, and they read every sample.
    const juce::File before (FERROLUME_RENDER_REFERENCE);
    // Set by either reader; if it is still false at the end, nothing was checked and the test
    // counts as skipped.
    bool readerFound = false;
    if (sox != juce::File())
    {
        readerFound = true;
        // The counter-check: a file that sox does warn about. Without it, silence about the new
        // files might just mean that warnings look different now.
        EXPECT_TRUE (soxSays ({ "--i", before.getFullPathName() }).containsIgnoreCase ("warn")) << "sox no longer warns of the old header";
        for (const auto& [output, channels] : { std::pair { file ("stereo-out.wav"), 2 }, std::pair { file ("mono-out.wav"), 1 } })
        {
            const auto info = soxSays ({ "--i", output.getFullPathName() });
            EXPECT_FALSE (info.containsIgnoreCase ("warn")) << info;
            EXPECT_TRUE (info.contains ("32-bit Floating Point PCM")) << info;
            EXPECT_TRUE (info.contains ("4410 samples")) << info;
            // Goes through the samples with no output file, so it finds trouble that reading the
            // header alone would miss.
            const auto stat = soxSays ({ output.getFullPathName(), "-n", "stat" });
            EXPECT_FALSE (stat.containsIgnoreCase ("warn")) << stat;
            // sox counts single samples across the channels here: 4410 for mono, 8820 for stereo.
            EXPECT_TRUE (stat.contains ("Samples read:") && stat.fromFirstOccurrenceOf ("Samples read:", false, false).trim().getIntValue() == 4410 * channels) << stat;
        }
    }
    else
        std::cout << "[ SKIPPED  ] sox: not installed (Debian's package sox)" << std::endl;

    if (const auto beforeLog = libsndfileLog (before))
    {
        readerFound = true;
        // The same counter-check for libsndfile, whose log must carry the mark searched for below.
        EXPECT_TRUE (beforeLog->contains ("****")) << "libsndfile no longer notes a problem in the old header: " << *beforeLog;
        for (const auto& output : { file ("stereo-out.wav"), file ("mono-out.wav") })
        {
            // An empty text when the library can't be loaded, which then fails the check for the
            // frame count.
            const auto log = libsndfileLog (output).value_or ("");
            EXPECT_FALSE (log.contains ("****") || log.containsIgnoreCase ("warn") || log.containsIgnoreCase ("should")) << log;
            EXPECT_TRUE (log.contains ("frames: 4410")) << log;
        }
    }
    else
        std::cout << "[ SKIPPED  ] libsndfile: not installed (Debian's package libsndfile1)" << std::endl;

    if (! readerFound)
        GTEST_SKIP() << "neither sox nor libsndfile is installed (Debian's packages sox and libsndfile1)";
}
