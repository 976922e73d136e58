// ferrolume-render, run as a user runs it: as a separate process, on files.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include "pedals/tessary/TessaryPresets.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <functional>

namespace
{
struct Outcome
{
    int exitCode = -1;
    juce::String output;
};

Outcome runRender (const juce::StringArray& arguments)
{
    juce::StringArray command { FERROLUME_RENDER };
    command.addArray (arguments);
    juce::ChildProcess process;
    Outcome outcome;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return outcome;
    outcome.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    outcome.exitCode = static_cast<int> (process.getExitCode());
    return outcome;
}

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    unsigned bits = 0;
    bool floating = false;
};

Audio readWav (const juce::File& file)
{
    Audio audio;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return audio;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return audio;
    audio.sampleRate = reader->sampleRate;
    audio.bits = reader->bitsPerSample;
    audio.floating = reader->usesFloatingPointData;
    audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, true);
    return audio;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bits)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned> (samples.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
}

juce::AudioBuffer<float> testSignal (int channels, int samples, juce::int64 seed = 42)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, 0.5f * std::sin (0.03f * static_cast<float> (i) * static_cast<float> (c + 1)) + 0.3f * (random.nextFloat() - 0.5f));
    return buffer;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0, int to = -1)
{
    float worst = 0.0f;
    to = to < 0 ? a.getNumSamples() : to;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = from; i < to; ++i)
            worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

class RenderTool : public testing::Test
{
protected:
    juce::TemporaryFile folderHolder;
    juce::File folder;

    void SetUp() override
    {
        folder = folderHolder.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    static juce::File presetFile (const juce::String& name)
    {
        return juce::File (FERROLUME_VST3_PRESETS_DIR).getChildFile (name + ".vstpreset");
    }

    juce::File stereoInput (double sampleRate = 44100.0, int samples = 44100)
    {
        auto f = file ("input.wav");
        writeWav (f, testSignal (2, samples), sampleRate, 32);
        return f;
    }
};
} // namespace

TEST_F (RenderTool, RendersEachModeThroughTheBundleAndPlots)
{
    std::vector<juce::AudioBuffer<float>> outputs;
    for (const char* mode : { "Binary", "analytical", "DIFFERENCE" })
    {
        const auto out = file (juce::String (mode) + ".wav");
        const auto plot = file (juce::String (mode) + ".png");
        const auto result = runRender ({ "--demo", "--set", juce::String ("mode=") + mode, "--set", "steps=8", "--plot", plot.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.isEmpty()) << "a non-terminal stderr gets no progress bar: " << result.output;

        const auto audio = readWav (out);
        EXPECT_EQ (audio.samples.getNumChannels(), 2);
        EXPECT_EQ (audio.samples.getNumSamples(), 8 * 44100);
        EXPECT_EQ (audio.sampleRate, 44100.0);
        EXPECT_EQ (audio.bits, 32u);
        EXPECT_TRUE (audio.floating);
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (plot).isValid());
        outputs.push_back (audio.samples);
    }
    EXPECT_GT (maxDifference (outputs[0], outputs[1]), 0.01f);
    EXPECT_GT (maxDifference (outputs[1], outputs[2]), 0.01f);
}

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
    EXPECT_EQ (maxDifference (a.samples, b.samples), 0.0f);
}

TEST_F (RenderTool, SwitchedOffPassesTheInputAndMixZeroDelaysIt)
{
    // A ramp: cubic interpolation reproduces it exactly, so the fractional dry delay shows.
    juce::AudioBuffer<float> ramp (1, 8000);
    for (int i = 0; i < ramp.getNumSamples(); ++i)
        ramp.setSample (0, i, 1.0e-4f * static_cast<float> (i));
    const auto input = file ("ramp.wav");
    writeWav (input, ramp, 44100.0, 32);

    ASSERT_EQ (runRender ({ "--set", "active=off", input.getFullPathName(), file ("off.wav").getFullPathName() }).exitCode, 0);
    EXPECT_EQ (maxDifference (readWav (file ("off.wav")).samples, ramp), 0.0f);

    ASSERT_EQ (runRender ({ "--set", "mix=0", input.getFullPathName(), file ("dry.wav").getFullPathName() }).exitCode, 0);
    const auto dry = readWav (file ("dry.wav")).samples;
    const auto dryDelay = (0.5f * 0.0025f + 0.0004f) * 44100.0f; // "Analytical", the default mode
    for (int i = 200; i < ramp.getNumSamples(); i += 97)
        EXPECT_NEAR (dry.getSample (0, i), 1.0e-4f * (static_cast<float> (i) - dryDelay), 2e-6f) << i;
}

TEST_F (RenderTool, AutomationTakesEffectFromTheFirstBlockAtOrAfterItsTime)
{
    const auto input = stereoInput();
    ASSERT_EQ (runRender ({ input.getFullPathName(), file ("steady.wav").getFullPathName() }).exitCode, 0);
    ASSERT_EQ (runRender ({ "--automate", "mode=Binary@0.5", input.getFullPathName(), file ("moved.wav").getFullPathName() }).exitCode, 0);

    const auto steady = readWav (file ("steady.wav")).samples, moved = readWav (file ("moved.wav")).samples;
    const int change = 44 * 512; // 0.5 s is 22050 samples: the block starting at 22528 is the first at or after it
    EXPECT_EQ (maxDifference (steady, moved, 0, change), 0.0f);
    EXPECT_GT (maxDifference (steady, moved, change, change + 512), 0.0f);
}

TEST_F (RenderTool, BadInputGivesExitCodeTwoAMessageAndNoOutput)
{
    const auto input = stereoInput (44100.0, 4410);
    const auto notWav = file ("notes.wav");
    notWav.replaceWithText ("these are not samples");
    const auto notPreset = file ("notes.vstpreset");
    notPreset.replaceWithText ("these are not settings");
    juce::MemoryBlock preset;
    ASSERT_TRUE (presetFile ("Slow Shimmer").loadFileAsData (preset));
    const auto truncatedPreset = file ("cut.vstpreset");
    truncatedPreset.replaceWithData (preset.getData(), 100);
    const auto foreignPreset = file ("foreign.vstpreset");
    preset.copyFrom ("0123456789ABCDEF0123456789ABCDEF", 8, 32);
    foreignPreset.replaceWithData (preset.getData(), preset.getSize());
    const auto threeChannels = file ("three.wav");
    writeWav (threeChannels, testSignal (3, 1000), 44100.0, 16);
    const auto slow = file ("slow.wav");
    writeWav (slow, testSignal (1, 1000), 8000.0, 16);
    const auto junkBundle = file ("Junk.vst3");
    junkBundle.getChildFile ("Contents/x86_64-linux").createDirectory();
    junkBundle.getChildFile ("Contents/x86_64-linux/Junk.so").replaceWithText ("not a library");

    const auto in = input.getFullPathName();
    const auto out = file ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        const char* message;
    };
    const Case cases[] = {
        { { file ("missing.wav").getFullPathName(), out }, "no input file" },
        { { notWav.getFullPathName(), out }, "is not a WAV, AIFF, FLAC or Ogg Vorbis file" },
        { { threeChannels.getFullPathName(), out }, "has 3 channels" },
        { { slow.getFullPathName(), out }, "supported are 22050 to 192000 Hz" },
        { { "--set", "speed=0.5", in, out }, "unknown parameter 'speed'" },
        { { "--set", "rate=1.5", in, out }, "rate takes a number from 0 to 1" },
        { { "--set", "rate=fast", in, out }, "rate takes a number from 0 to 1" },
        { { "--set", "mode=Jazz", in, out }, "'Jazz' is not a choice of mode" },
        { { "--set", "steps=3", in, out }, "'3' is not a choice of steps" },
        { { "--set", "active=maybe", in, out }, "active takes on or off" },
        { { "--automate", "mode=Binary", in, out }, "--automate takes ID=VALUE@SECONDS" },
        { { "--automate", "mode=Binary@soon", in, out }, "--automate takes ID=VALUE@SECONDS" },
        { { "--automate", "mode@2", in, out }, "--automate takes ID=VALUE@SECONDS" },
        { { "--block", "0", in, out }, "--block takes a whole number from 1 to 8192" },
        { { "--block", "9000", in, out }, "--block takes a whole number from 1 to 8192" },
        { { in, file ("no/such/folder/out.wav").getFullPathName() }, "does not exist" },
        { { "--plugin", file ("Nowhere.vst3").getFullPathName(), in, out }, "no plug-in bundle" },
        { { "--plugin", junkBundle.getFullPathName(), in, out }, "does not load" },
        { { "--frobnicate", in, out }, "unknown option" },
        { { in }, "expected INPUT and OUTPUT" },
        { { in, file ("out.mp3").getFullPathName() }, "name the output .wav (32-bit float), .flac, .aiff or .aif (24-bit)" },
        { { "--preset", "Jazz Odyssey", in, out }, "no factory preset named 'Jazz Odyssey'" },
        { { "--preset", file ("gone.vstpreset").getFullPathName(), in, out }, "no preset file" },
        { { "--preset", notPreset.getFullPathName(), in, out }, "notes.vstpreset is not a VST3 preset" },
        { { "--preset", truncatedPreset.getFullPathName(), in, out }, "cut.vstpreset is truncated" },
        { { "--preset", foreignPreset.getFullPathName(), in, out }, "foreign.vstpreset is a preset for another plug-in" },
        { { "--preset", "Slow Shimmer", "--every-preset", folder.getFullPathName(), in }, "takes no --preset" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRender (c.arguments);
        EXPECT_EQ (result.exitCode, 2) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains (c.message)) << c.arguments.joinIntoString (" ") << " said: " << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_FALSE (file ("out.wav").exists()) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.tmp*").size(), 0) << "no temporary file left behind";
    }
}

TEST_F (RenderTool, FailedRunLeavesAnExistingOutputAlone)
{
    const auto input = stereoInput (44100.0, 4410);
    const auto out = file ("keep.wav");
    out.replaceWithText ("an earlier render");
    const auto result = runRender ({ "--plugin", file ("Nowhere.vst3").getFullPathName(), input.getFullPathName(), out.getFullPathName() });
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_EQ (out.loadFileAsString(), "an earlier render");
}

TEST_F (RenderTool, HelpDocumentsEveryOption)
{
    const auto result = runRender ({ "--help" });
    EXPECT_EQ (result.exitCode, 0);
    for (const char* option : { "--demo", "--preset", "--list-presets", "--every-preset", "--set", "--automate", "--block", "--plugin",
                                "--internal", "--plot", "--quiet", "--tempo", "--start", "--version" })
        EXPECT_TRUE (result.output.contains (option)) << option;

    const auto version = runRender ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.output.trim(), juce::String ("ferrolume-render ") + FERROLUME_VERSION);
}

TEST_F (RenderTool, ReadsAiffFlacAndOggVorbisAsWellAsWav)
{
    const auto signal = testSignal (2, 22050);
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

    const auto wav = write (juce::WavAudioFormat(), "in.wav", 24);
    const auto aiff = write (juce::AiffAudioFormat(), "in.aiff", 24);
    const auto flac = write (juce::FlacAudioFormat(), "in.flac", 24);
    const auto ogg = write (juce::OggVorbisAudioFormat(), "in.ogg", 16);
    // A wrong extension does not matter: the content decides.
    ASSERT_TRUE (flac.copyFileTo (file ("flac-inside.wav")));

    const juce::StringArray settings { "--set", "mode=Difference", "--set", "steps=8" };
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
        EXPECT_EQ (maxDifference (rendered.samples, fromWav.samples), 0.0f) << lossless.getFileName();
    }

    // Ogg Vorbis is lossy: the same length and rate, and close to the lossless render.
    const auto fromOgg = renderOf (ogg);
    ASSERT_EQ (fromOgg.samples.getNumChannels(), 2);
    EXPECT_EQ (fromOgg.sampleRate, 44100.0);
    EXPECT_NEAR (fromOgg.samples.getNumSamples(), signal.getNumSamples(), 2048);
}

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
    ASSERT_NE (preset, nullptr);
    const juce::StringArray spelledOut { "--set", juce::String ("steps=") + preset->steps, "--set", "rate=" + juce::String (preset->rate),
                                         "--set", "depth=" + juce::String (preset->depth), "--set", "pattern=" + juce::String (preset->pattern),
                                         "--set", "mix=" + juce::String (preset->mix), "--set", juce::String ("mode=") + preset->mode };

    const auto byName = render ({ "--preset", "ladder PULSE" }, "name.wav");
    const auto byFile = render ({ "--preset", presetFile ("Ladder Pulse").getFullPathName() }, "file.wav");
    const auto bySettings = render (spelledOut, "settings.wav");
    const auto internal = render ({ "--internal", "--preset", "Ladder Pulse" }, "internal.wav");
    ASSERT_EQ (byName.getNumSamples(), 22050);
    EXPECT_EQ (maxDifference (byName, bySettings), 0.0f);
    EXPECT_EQ (maxDifference (byFile, bySettings), 0.0f);
    EXPECT_EQ (maxDifference (internal, bySettings), 0.0f);

    auto overridden = spelledOut;
    overridden.addArray ({ "--set", "mode=Binary" });
    EXPECT_EQ (maxDifference (render ({ "--preset", "Ladder Pulse", "--set", "mode=Binary" }, "over.wav"), render (overridden, "over-settings.wav")), 0.0f);
}

TEST_F (RenderTool, ListsThePresetsAndRendersThroughEveryOne)
{
    const auto listed = runRender ({ "--list-presets" });
    EXPECT_EQ (listed.exitCode, 0);
    for (const auto& preset : tessaryFactoryPresets())
    {
        const auto line = juce::StringArray::fromLines (listed.output)[static_cast<int> (&preset - tessaryFactoryPresets().data())];
        EXPECT_TRUE (line.startsWith (preset.name) && line.contains (preset.mode) && line.contains (preset.description)) << line;
        EXPECT_TRUE (line.contains (juce::String (" ") + preset.steps + (juce::String (preset.steps) == "1" ? " step " : " steps "))) << line;
    }

    const auto input = stereoInput (44100.0, 11025);
    const auto out = file ("presets");
    const auto result = runRender ({ "--quiet", "--every-preset", out.getFullPathName(), input.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    for (const auto& preset : tessaryFactoryPresets())
    {
        EXPECT_EQ (readWav (out.getChildFile (juce::String (preset.name) + ".wav")).samples.getNumSamples(), 11025) << preset.name;
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (out.getChildFile (juce::String (preset.name) + ".png")).isValid()) << preset.name;
    }
    const auto overview = juce::ImageFileFormat::loadFrom (out.getChildFile ("overview.png"));
    EXPECT_TRUE (overview.isValid());
    EXPECT_GT (overview.getHeight(), static_cast<int> (tessaryFactoryPresets().size()) * 40);
}

TEST_F (RenderTool, NothingIsEverWrittenOverTheInput)
{
    const auto input = stereoInput (44100.0, 4410);
    juce::MemoryBlock original;
    ASSERT_TRUE (input.loadFileAsData (original));
    ASSERT_TRUE (file ("sub").createDirectory());
    const auto symbolicLink = file ("link.wav");
    ASSERT_TRUE (input.createSymbolicLink (symbolicLink, true));
    const auto hardLink = file ("hard.wav");
    ASSERT_EQ (::link (input.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    const auto in = input.getFullPathName();

    const juce::StringArray cases[] = {
        { in, in },
        { in, folder.getFullPathName() + "/sub/../input.wav" },
        { in, symbolicLink.getFullPathName() },
        { in, hardLink.getFullPathName() },
        { symbolicLink.getFullPathName(), in },
        { "--plot", in, in, file ("out.wav").getFullPathName() },
        { "--every-preset", folder.getFullPathName(), file ("Sixteenth Gate.wav").getFullPathName() },
    };
    ASSERT_TRUE (input.copyFileTo (file ("Sixteenth Gate.wav")));

    for (const auto& arguments : cases)
    {
        const auto result = runRender (arguments);
        EXPECT_EQ (result.exitCode, 2) << arguments.joinIntoString (" ");
        EXPECT_TRUE (result.output.contains ("is the input file")) << arguments.joinIntoString (" ") << " said: " << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        juce::MemoryBlock now;
        ASSERT_TRUE (input.loadFileAsData (now));
        EXPECT_TRUE (now == original) << arguments.joinIntoString (" ") << " changed the input";
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

TEST_F (RenderTool, EveryPresetReplacesOnlyItsOwnFilesInTheFolder)
{
    const auto input = stereoInput (44100.0, 2205);
    const auto out = file ("presets");
    ASSERT_TRUE (out.createDirectory());
    const auto mine = out.getChildFile ("my notes.txt");
    const auto myPicture = out.getChildFile ("overview-by-hand.png");
    mine.replaceWithText ("keep me");
    myPicture.replaceWithText ("keep me too");
    out.getChildFile ("Slow Chop.wav").replaceWithText ("an older render");

    const auto result = runRender ({ "--quiet", "--every-preset", out.getFullPathName(), input.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (mine.loadFileAsString(), "keep me");
    EXPECT_EQ (myPicture.loadFileAsString(), "keep me too");
    EXPECT_EQ (readWav (out.getChildFile ("Slow Chop.wav")).samples.getNumSamples(), 2205);
}

TEST_F (RenderTool, AFileCutShortIsRefusedNamingBothLengths)
{
    const auto signal = testSignal (2, 44100);
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioFormat>()> format;
        int bits;
    };
    const Case cases[] = {
        { "cut16.wav", [] { return std::make_unique<juce::WavAudioFormat>(); }, 16 },
        { "cut32.wav", [] { return std::make_unique<juce::WavAudioFormat>(); }, 32 },
        { "cut24.aiff", [] { return std::make_unique<juce::AiffAudioFormat>(); }, 24 },
        { "cut16.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 16 },
        { "cut24.flac", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 24 },
    };

    for (const auto& c : cases)
    {
        const auto whole = file (juce::String ("whole-") + c.name);
        {
            auto stream = whole.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (c.format()->createWriterFor (stream.get(), 44100.0, 2, c.bits, {}, 0));
            ASSERT_NE (writer, nullptr) << c.name;
            stream.release();
            writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples());
        }
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto cut = file (c.name);
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 3));

        // The whole file renders; the cut one is refused with both lengths and nothing written.
        ASSERT_EQ (runRender ({ whole.getFullPathName(), file ("whole-out.wav").getFullPathName() }).exitCode, 0) << c.name;
        const auto result = runRender ({ cut.getFullPathName(), file ("out.wav").getFullPathName() });
        EXPECT_EQ (result.exitCode, 2) << c.name;
        EXPECT_TRUE (result.output.contains ("claims 1.00 s (44100 samples)")) << c.name << " said: " << result.output;
        EXPECT_TRUE (result.output.contains ("the file holds")) << c.name << " said: " << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_FALSE (file ("out.wav").exists()) << c.name;
    }
}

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
        EXPECT_LE (maxDifference (samples, reference.samples), 1.5f / 8388608.0f) << name;
        const auto formatName = juce::String (name).endsWithIgnoreCase ("flac") ? "FLAC" : "AIFF";
        EXPECT_TRUE (reader->getFormatName().startsWithIgnoreCase (formatName)) << name << " is " << reader->getFormatName();
    }
}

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
        getrusage (RUSAGE_CHILDREN, &usage);
        return static_cast<double> (usage.ru_maxrss) / 1024.0; // MB
    };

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

    const auto shortPeak = peakOfRender (writeTone ("short.wav", 5));
    // Eight minutes: 21 million samples, 85 MB as floats, which a render holding the audio would add.
    const auto longPeak = peakOfRender (writeTone ("long.wav", 480));
    EXPECT_LT (longPeak, 100.0);
    EXPECT_LT (longPeak - shortPeak, 16.0) << "short: " << shortPeak << " MB, long: " << longPeak << " MB";
}

// The output of a fixed short input and settings must not drift. To regenerate the reference after
// an intended change of sound, run `make update-render-reference` (this test with
// FERROLUME_REGENERATE_REFERENCE=1, which writes tests/data/render-reference.wav and then skips, as
// it compared nothing) and commit the file.
TEST_F (RenderTool, MatchesTheCommittedReferenceRender)
{
    const auto input = file ("reference-input.wav");
    writeWav (input, testSignal (2, 8820, 7), 22050.0, 24);
    const auto out = file ("reference-output.wav");
    const auto result = runRender ({ "--set", "mode=Difference", "--set", "steps=8", "--set", "rate=0.8", "--set", "depth=0.9",
                                     "--automate", "pattern=0.9@0.2", "--block", "100", input.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const juce::File reference (FERROLUME_RENDER_REFERENCE);
    if (juce::SystemStats::getEnvironmentVariable ("FERROLUME_REGENERATE_REFERENCE", {}).isNotEmpty())
    {
        ASSERT_TRUE (out.copyFileTo (reference)) << reference.getFullPathName();
        GTEST_SKIP() << "wrote " << reference.getFullPathName() << ": not a comparison (FERROLUME_REGENERATE_REFERENCE is set)";
    }

    const auto expected = readWav (reference);
    const auto actual = readWav (out);
    ASSERT_EQ (actual.samples.getNumSamples(), expected.samples.getNumSamples());
    ASSERT_EQ (actual.samples.getNumChannels(), expected.samples.getNumChannels());
    EXPECT_LE (maxDifference (actual.samples, expected.samples), 1.0e-6f);
}

TEST_F (RenderTool, SyncedRenderFromALaterBeatMatchesTheSameStretchOfARenderFromTheStart)
{
    // 120 bpm, 1/16 steps, 16 of them, "Difference": bar 2 (quarter note 4) is the second pass,
    // 2 s into the song. The render from there sees the same input from that point.
    constexpr double sampleRate = 44100.0;
    constexpr int offset = 88200, length = 4 * 44100, settle = 22050; // settle: 0.5 s
    const auto whole = testSignal (2, length, 7);
    juce::AudioBuffer<float> later (2, length - offset);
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
    const auto fromBar2 = run ({ "--start", "4", "--block", "300" }, "later.wav", "from-bar-2.wav");
    ASSERT_EQ (fromBar2.getNumSamples(), length - offset);

    float worst = 0.0f;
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
    EXPECT_EQ (first, second);

    for (const auto& bad : { juce::StringArray { "--tempo", "0" }, { "--tempo", "fast" }, { "--start", "1e3" }, { "--start", "-" } })
    {
        auto arguments = bad;
        arguments.addArray ({ "--demo", file ("bad.wav").getFullPathName() });
        EXPECT_EQ (runRender (arguments).exitCode, 2) << bad.joinIntoString (" ");
    }
}
