// What ferrolume-render decides before it touches a plug-in or a file: how it reads numbers and
// its command line, which bundle it loads, the float WAV header it writes and its plots' time axis.

#include "FloatWavFile.h"
#include "NumberText.h"
#include "PluginLoader.h"
#include "RenderOptions.h"
#include "TimeAxis.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Both sides of a comparison go through this text form, so a refusal can't compare equal to a
// number and a failing check prints what was read. Seventeen decimal places keep small differences
// visible.
juce::String described (const std::optional<double>& value) { return value ? juce::String (*value, 17) : juce::String ("refused"); }
} // namespace

// Feeds parseNumberText a table of texts. An empty optional in the table means the text must be
// refused, which keeps a refusal apart from a valid zero.
TEST (RenderNumbers, OneFormForEveryNumber)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    // Some readings: "2.5e-1" is 2.5 times a tenth, so 0.25; "2." and ".5" may leave out the
    // digits on one side of the point, but "." has none at all. Spaces around a number are
    // dropped, those inside refuse it. "1e999" is beyond the range of a double, so it is refused
    // and not read as infinity.
    const Case cases[] = {
        // Plain, signed and exponent forms.
        { "64", 64.0 },
        { "+64", 64.0 },
        { "-2.5", -2.5 },
        { "007", 7.0 },
        { "2.", 2.0 },
        { ".5", 0.5 },
        { "1e6", 1.0e6 },
        { "1e2", 100.0 },
        { "1E2", 100.0 },
        { "1.5e3", 1500.0 },
        { "-1e12", -1.0e12 },
        { "2.5e-1", 0.25 },
        { "1e+3", 1000.0 },
        { "0.1", 0.1 },
        { " 128 ", 128.0 },
        // Not numbers, or not finite ones.
        { "", std::nullopt },
        { " ", std::nullopt },
        { "-", std::nullopt },
        { "+", std::nullopt },
        { ".", std::nullopt },
        { "-.", std::nullopt },
        { "e3", std::nullopt },
        { "1e", std::nullopt },
        { "1e+", std::nullopt },
        { "1e3.5", std::nullopt },
        { "1.2.3", std::nullopt },
        { "--3", std::nullopt },
        { "+-3", std::nullopt },
        { "1 2", std::nullopt },
        { "1,5", std::nullopt },
        { "12abc", std::nullopt },
        { "0x10", std::nullopt },
        { "inf", std::nullopt },
        { "-infinity", std::nullopt },
        { "nan", std::nullopt },
        { "1e999", std::nullopt },
        { "-1e400", std::nullopt },
    };

    // The text is printed in quotes so that a failing empty or blank case can be seen in the
    // message.
    for (const auto& c : cases)
        EXPECT_EQ (described (parseNumberText (c.text)), described (c.value)) << "'" << c.text << "'";
}

// Checks the two halves of a NumberRange: read(), which refuses what lies outside it, and
// describe(), whose words end up in the messages for the user.
TEST (RenderNumbers, EachOptionTakesItsRangeAndSaysSo)
{
    struct Case
    {
        // A reference to one of the ranges of renderRanges, so the table tests the same objects
        // that the option names stand for and no copies.
        const NumberRange& range;
        const char* text;
        std::optional<double> value;
    };
    using namespace renderRanges;
    // The ends belong to the range: 8192 samples pass and 8193 don't. Exponents are worked out
    // before the limits apply, so "1e2" is the whole number 100, while "1e4" is 10000 and too
    // large for a block. "64.5" lies inside the block range but isn't whole.
    const Case cases[] = {
        { block, "512", 512.0 },
        { block, "1e2", 100.0 },
        { block, "8192", 8192.0 },
        { block, "+1", 1.0 },
        { block, "64.5", std::nullopt },
        { block, "0", std::nullopt },
        { block, "8193", std::nullopt },
        { block, "1e4", std::nullopt },
        { tempo, "97.5", 97.5 },
        { tempo, "1e3", 1000.0 },
        { tempo, "0.5", std::nullopt },
        { tempo, "1000.5", std::nullopt },
        { start, "-1e12", -1.0e12 },
        { start, "1.5e3", 1500.0 },
        { start, "-4", -4.0 },
        { start, "1.1e12", std::nullopt },
        { automationSeconds, "0", 0.0 },
        { automationSeconds, "4.5", 4.5 },
        { automationSeconds, "-1", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (described (c.range.read (c.text)), described (c.value)) << c.range.what << ": '" << c.text << "'";

    // These sentences are repeated word for word after the option's name in the expected messages
    // of RenderCommandLine and of the RenderTool tests, so a change of wording has to be made
    // there too.
    EXPECT_EQ (start.describe(), "takes a number of quarter notes from -1e12 to 1e12, such as 64 or 1.5e3");
    EXPECT_EQ (block.describe(), "takes a whole number of samples from 1 to 8192, such as 512 or 64");
    EXPECT_EQ (tempo.describe(), "takes beats per minute from 1 to 1000, such as 128 or 97.5");
    EXPECT_EQ (automationSeconds.describe(), "takes a time in seconds from 0 to 1e9, such as 2 or 4.5");
}

// Runs parseRenderOptions on whole command lines without starting a process. Accepted lines are
// judged by the options they yield, refused ones by the problem text.
TEST (RenderCommandLine, AcceptsWhatItDocumentsAndNamesWhatIsWrong)
{
    struct Case
    {
        juce::StringArray arguments;
        // For a refused line this is a fragment that the message must contain, which lets a case
        // quote just the telling part, such as "(no ID=VALUE before the @)".
        const char* problem; // null: accepted
        // Left empty in the refused cases. The loop calls it for accepted lines alone, because
        // calling an empty std::function throws.
        std::function<bool (const RenderOptions&)> check;
    };
    // The --automate case gives the change at 0.1 s first and the one at 0 s second, yet expects
    // the latter at index 0: changes come out ordered by time, not as typed. "-8" after --start is
    // its value, not another option. "dir/.png" is refused because nothing stands before the
    // extension.
    const Case cases[] = {
        { { "--start", "1.5e3", "in.wav", "out.wav" }, nullptr, [] (auto& o) { return o.startQuarters == 1500.0 && o.songGiven; } },
        { { "--start", "-8", "in.wav", "out.wav" }, nullptr, [] (auto& o) { return o.startQuarters == -8.0; } },
        { { "--block", "1e2", "in.wav", "out.wav" }, nullptr, [] (auto& o) { return o.blockSize == 100; } },
        { { "--tempo", "+97.5", "in.wav", "out.wav" }, nullptr, [] (auto& o) { return o.tempoBpm == 97.5; } },
        { { "--automate", "mode=Binary@1e-1", "--automate", "steps=8@0", "in.wav", "out.wav" }, nullptr, [] (auto& o) { return o.changes.size() == 2 && o.changes[0].seconds == 0.0 && o.changes[1].seconds == 0.1 && o.changes[1].argument == "mode=Binary@1e-1"; } },
        { { "--plot", "levels.PNG", "in.wav", "out.wav" }, nullptr, [] (auto& o) { return o.plot.getFileName() == "levels.PNG"; } },
        { { "--version", "--plugin", "Other.vst3" }, nullptr, [] (auto& o) { return o.showVersion && o.pluginPath == "Other.vst3"; } },
        { { "--list-presets" }, nullptr, [] (auto& o) { return o.listPresets; } },
        { { "--verbose", "--demo", "out.wav" }, nullptr, [] (auto& o) { return o.verbose && o.demo; } },

        { { "--start", "1e13", "in.wav", "out.wav" }, "--start takes a number of quarter notes from -1e12 to 1e12, such as 64 or 1.5e3, not '1e13'", {} },
        { { "--start", "bar 3", "in.wav", "out.wav" }, "--start takes a number of quarter notes from -1e12 to 1e12, such as 64 or 1.5e3, not 'bar 3'", {} },
        { { "--tempo", "inf", "in.wav", "out.wav" }, "--tempo takes beats per minute from 1 to 1000, such as 128 or 97.5, not 'inf'", {} },
        { { "--block", "64.5", "in.wav", "out.wav" }, "--block takes a whole number of samples from 1 to 8192, such as 512 or 64, not '64.5'", {} },
        { { "in.wav", "out.wav", "--block" }, "--block needs a value", {} },
        { { "--list-presets", "foo" }, "--list-presets takes no other argument, not 'foo'", {} },
        { { "--quiet", "--list-presets" }, "--list-presets takes no other argument, not '--quiet'", {} },
        { { "--version", "in.wav" }, "--version takes no file, not 'in.wav'", {} },
        { { "--plot", "x.jpg", "in.wav", "out.wav" }, "--plot draws a PNG picture: name it FILE.png, not 'x.jpg'", {} },
        { { "--plot", "png", "in.wav", "out.wav" }, "--plot draws a PNG picture: name it FILE.png, not 'png'", {} },
        { { "--plot", "dir/.png", "in.wav", "out.wav" }, "--plot draws a PNG picture: name it FILE.png, not 'dir/.png'", {} },
        { { "--automate", "mode=Binary@-1", "in.wav", "out.wav" }, "--automate mode=Binary@-1: the time -1 is negative", {} },
        { { "--automate", "mode=Binary@soon", "in.wav", "out.wav" }, "--automate mode=Binary@soon: 'soon' after the @ is not a number", {} },
        { { "--automate", "mode=Binary@2e9", "in.wav", "out.wav" }, "--automate mode=Binary@2e9: SECONDS takes a time in seconds from 0 to 1e9, such as 2 or 4.5, not 2e9", {} },
        { { "--automate", "mode=Binary", "in.wav", "out.wav" }, "--automate takes ID=VALUE@SECONDS, such as mode=Binary@2.5, not 'mode=Binary' (no @SECONDS)", {} },
        { { "--automate", "mode@2", "in.wav", "out.wav" }, "(no ID=VALUE before the @)", {} },
        { { "--set", "mode", "in.wav", "out.wav" }, "--set takes ID=VALUE, such as mode=Binary, not 'mode'", {} },
    };

    for (const auto& c : cases)
    {
        juce::String problem;
        const auto options = parseRenderOptions (c.arguments, problem);
        const auto what = c.arguments.joinIntoString (" ");
        if (c.problem == nullptr)
        {
            // An assertion, not an expectation, because the next line dereferences the options. A
            // failure here ends the test and leaves the later cases unchecked.
            ASSERT_TRUE (options.has_value()) << what << ": " << problem;
            EXPECT_TRUE (c.check (*options)) << what;
        }
        else
        {
            EXPECT_FALSE (options.has_value()) << what;
            // The message itself is streamed out on failure, as the table holds just a part of it.
            EXPECT_TRUE (problem.contains (c.problem)) << what << " said: " << problem;
        }
    }
}

// Checks how the bundle follows from three paths: that of the program, the home folder and the
// build tree's relative path, unless a plug-in is named.
TEST (RenderPluginChoice, TheBundleInstalledWithTheRendererUnlessOneIsNamed)
{
    // Relative to the folder that holds the built renderer: from /work/build/tools/render, two
    // steps up give /work/build, and the rest leads to the bundle in Ferrolume_artefacts.
    const juce::String built = "../../Ferrolume_artefacts/Release/VST3/Ferrolume.vst3";
    struct Case
    {
        const char* program;
        const char* home;
        const char* plugin; // --plugin, or null
        const char* bundle;
    };
    // The home install is told by the prefix being .local in the given home folder; another prefix
    // inside the home, such as /home/ana/opt, follows the PREFIX/lib/vst3 rule like /usr does. An
    // empty home must not upset that rule.
    const Case cases[] = {
        // `make run`: the home install, ~/.local/bin beside ~/.vst3.
        { "/home/ana/.local/bin/ferrolume-render", "/home/ana", nullptr, "/home/ana/.vst3/Ferrolume.vst3" },
        // A package, and any other prefix: PREFIX/bin beside PREFIX/lib/vst3, whoever runs it.
        { "/usr/bin/ferrolume-render", "/home/ana", nullptr, "/usr/lib/vst3/Ferrolume.vst3" },
        { "/usr/local/bin/ferrolume-render", "/root", nullptr, "/usr/local/lib/vst3/Ferrolume.vst3" },
        { "/home/ana/opt/bin/ferrolume-render", "/home/ana", nullptr, "/home/ana/opt/lib/vst3/Ferrolume.vst3" },
        { "/usr/bin/ferrolume-render", "", nullptr, "/usr/lib/vst3/Ferrolume.vst3" },
        // The build tree's: the bundle built beside it.
        { "/work/build/tools/render/ferrolume-render", "/home/ana", nullptr, "/work/build/Ferrolume_artefacts/Release/VST3/Ferrolume.vst3" },
        // --plugin wins, relative to the working folder.
        { "/usr/bin/ferrolume-render", "/home/ana", "/opt/other/Ferrolume.vst3", "/opt/other/Ferrolume.vst3" },
        { "/home/ana/.local/bin/ferrolume-render", "/home/ana", "mine/Ferrolume.vst3", "<cwd>/mine/Ferrolume.vst3" },
    };

    // The expected path of a relative --plugin depends on where the test runs, so the table writes
    // <cwd> and the comparison below puts this folder in its place.
    const auto cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();
    for (const auto& c : cases)
    {
        // The same choice between the two functions as a named or unnamed plug-in calls for: with
        // a name, neither the program's place nor the home folder plays a part.
        const auto chosen = c.plugin != nullptr ? chosenBundle (c.plugin) : defaultBundleFor (juce::File (c.program), juce::File (c.home), built);
        EXPECT_EQ (chosen.getFullPathName(), juce::String (c.bundle).replace ("<cwd>", cwd)) << c.program << " " << (c.plugin ? c.plugin : "");
    }

    // The module's folder is named after the machine, for instance x86_64-linux, so the expected
    // path is built from what uname reports and the test holds on other processors as well.
    utsname machine {};
    ASSERT_EQ (uname (&machine), 0);
    EXPECT_EQ (moduleInBundle (juce::File ("/usr/lib/vst3/Ferrolume.vst3")).getFullPathName(),
               "/usr/lib/vst3/Ferrolume.vst3/Contents/" + juce::String (machine.machine) + "-linux/Ferrolume.so");
}

namespace
{
/** The seconds a label stands for: "2.5 s", "12:30" or "1:05:00". */
double secondsOfLabel (const juce::String& label)
{
    // The two characters dropped are the space and the "s", so "2.5 s" is read as 2.5. Labels with
    // colons go on to the loop below.
    if (label.endsWith (" s"))
        return label.dropLastCharacters (2).getDoubleValue();
    // Each part moves the sum up by a factor of 60. "1:05:00" goes 1, then 1 * 60 + 5 = 65, then
    // 65 * 60 + 0 = 3900 seconds; "12:30" needs one step less and gives 750.
    double seconds = 0.0;
    for (const auto& part : juce::StringArray::fromTokens (label, ":", ""))
        seconds = seconds * 60.0 + part.getDoubleValue();
    return seconds;
}
} // namespace

// Checks chooseTimeAxis against fixed lengths: first the exact interval, caption and opening
// labels, then rules that hold for the whole row of ticks.
TEST (RenderPlotTimeAxis, RoundTicksThatFitTheWidthForAnyLength)
{
    constexpr int plotWidth = 1510; // the waveform plot's columns
    struct Case
    {
        double seconds;
        int width;
        double interval;
        const char* firstLabels; // the first labels, joined with " | "
        const char* caption;
    };
    // At 180 s over 1510 columns, ticks 10 s apart would stand 84 pixels from each other and 15 s
    // gives 126, so 15 is expected. The pairs 180 and 181, and 3599 and 3600, sit on both sides of
    // the changes of label form. The case 400 pixels wide shows that the width counts too.
    const Case cases[] = {
        { 0.1, plotWidth, 0.01, "0.00 s | 0.01 s | 0.02 s", "" },
        { 1.0, plotWidth, 0.1, "0.0 s | 0.1 s | 0.2 s", "" },
        { 8.0, plotWidth, 0.5, "0.0 s | 0.5 s | 1.0 s", "" },
        { 60.0, plotWidth, 5.0, "0 s | 5 s | 10 s", "" },
        { 150.0, plotWidth, 10.0, "0 s | 10 s | 20 s", "" },
        { 180.0, plotWidth, 15.0, "0 s | 15 s | 30 s", "" },
        { 181.0, plotWidth, 15.0, "0:00 | 0:15 | 0:30", "m:ss" },
        { 480.0, plotWidth, 30.0, "0:00 | 0:30 | 1:00", "m:ss" },
        { 1200.0, plotWidth, 120.0, "0:00 | 2:00 | 4:00", "m:ss" },
        { 1200.0, 400, 300.0, "0:00 | 5:00 | 10:00", "m:ss" },
        { 3599.0, plotWidth, 300.0, "0:00 | 5:00 | 10:00", "m:ss" },
        { 3600.0, plotWidth, 300.0, "0:00:00 | 0:05:00 | 0:10:00", "h:mm:ss" },
        { 3.0 * 3600.0, plotWidth, 900.0, "0:00:00 | 0:15:00 | 0:30:00", "h:mm:ss" },
        { 10.0 * 3600.0, plotWidth, 3600.0, "0:00:00 | 1:00:00 | 2:00:00", "h:mm:ss" },
        { 30.0 * 3600.0, plotWidth, 2.0 * 3600.0, "0:00:00 | 2:00:00 | 4:00:00", "h:mm:ss" },
    };

    for (const auto& c : cases)
    {
        const auto axis = chooseTimeAxis (c.seconds, c.width);
        const auto what = juce::String (c.seconds) + " s over " + juce::String (c.width) + " px";
        // Compared to within a few units in the last place, so an interval such as 0.01 may be the
        // result of a calculation.
        EXPECT_DOUBLE_EQ (axis.interval, c.interval) << what;
        EXPECT_EQ (axis.caption, c.caption) << what;
        // The next check reads the first three ticks, so a shorter list must stop the test here.
        ASSERT_GE (axis.ticks.size(), 3u) << what;
        EXPECT_EQ (axis.ticks[0].label + " | " + axis.ticks[1].label + " | " + axis.ticks[2].label, c.firstLabels) << what;

        // Labels far enough apart to read, as many as fit and no fewer than a few, covering the
        // length to within one interval.
        const auto pixelsPerTick = axis.interval * c.width / c.seconds;
        // With 1200 s over 400 pixels and ticks 300 s apart, for example, the distance is 300 *
        // 400 / 1200 = 100 pixels.
        EXPECT_GE (pixelsPerTick, minimumLabelSpacing) << what;
        // The extra one is the tick at zero: 480 s in steps of 30 s has 16 intervals but 17 ticks.
        EXPECT_LE (static_cast<int> (axis.ticks.size()), c.width / minimumLabelSpacing + 1) << what;
        EXPECT_LE (axis.ticks.back().seconds, c.seconds) << what;
        // One more tick would pass the end. The tiny factor lets a last tick exactly at the end be
        // absent: for 1 s with ticks up to 0.9, the sum is 1.0 and still counts as covering the
        // length.
        EXPECT_GT (axis.ticks.back().seconds + axis.interval, c.seconds * (1.0 - 1.0e-12)) << what;

        // Each label says its tick's time, in at most 8 characters ("10:00:00").
        for (size_t i = 0; i < axis.ticks.size(); ++i)
        {
            const auto& tick = axis.ticks[i];
            // The expected time is the index times the interval, so errors that grow from adding
            // the interval again and again would show up on long axes.
            EXPECT_NEAR (tick.seconds, static_cast<double> (i) * axis.interval, 1.0e-9 * c.seconds) << what;
            // Reading the label back catches one that is rounded too far, such as "0.1 s" at a
            // tick of 0.15.
            EXPECT_NEAR (secondsOfLabel (tick.label), tick.seconds, 1.0e-9 + 1.0e-12 * c.seconds) << what << ": " << tick.label;
            EXPECT_LE (tick.label.length(), 8) << what << ": " << tick.label;
        }
    }
}

// Complements the fixed table above with a sweep of lengths, and states the choice as a rule: the
// shortest round interval that keeps the minimum spacing.
TEST (RenderPlotTimeAxis, TheShortestRoundIntervalThatFits)
{
    // Over lengths from a second to a day, the interval chosen is round, and the next shorter
    // round one would crowd the labels.
    const double roundOnes[] = { 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400 };
    // Growing by a factor spreads some three dozen lengths evenly over the scales from seconds to
    // hours, where a fixed step would crowd them at the long end.
    for (double seconds = 1.0; seconds <= 86400.0; seconds *= 1.37)
    {
        const auto axis = chooseTimeAxis (seconds, 1510);
        // The search compares doubles exactly, so an interval must be the very value written in
        // the list.
        const auto* found = std::find (std::begin (roundOnes), std::end (roundOnes), axis.interval);
        // The next lines look at the entry before the found one, so an interval that isn't in the
        // list must end the test.
        ASSERT_NE (found, std::end (roundOnes)) << seconds << " s: " << axis.interval;
        // The first entry has no shorter neighbour to compare with. Above 180 s the labels are in
        // m:ss, which shows no fractions, so a neighbour below one second is no candidate there.
        if (found != std::begin (roundOnes) && *(found - 1) >= (seconds > 180.0 ? 1.0 : 0.0))
            EXPECT_LT (*(found - 1) * 1510.0 / seconds, minimumLabelSpacing) << seconds << " s: " << axis.interval;
    }
}

namespace
{
// These readers take the header's fields as little-endian whatever the machine's own order. They
// don't check the offset, so the caller must keep it and the field's width inside the block.
juce::uint32 u32At (const juce::MemoryBlock& b, size_t at) { return juce::ByteOrder::littleEndianInt (static_cast<const char*> (b.getData()) + at); }
juce::uint16 u16At (const juce::MemoryBlock& b, size_t at) { return juce::ByteOrder::littleEndianShort (static_cast<const char*> (b.getData()) + at); }
juce::uint64 u64At (const juce::MemoryBlock& b, size_t at) { return juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (b.getData()) + at); }
// The length of four is needed because a chunk tag in the file has no terminating null.
juce::String tagAt (const juce::MemoryBlock& b, size_t at) { return juce::String (static_cast<const char*> (b.getData()) + at, 4); }
} // namespace

// Walks the header of floatWavHeader field by field, in both the RIFF and the RF64 layout, with
// offsets computed from the chunk sizes.
TEST (RenderFloatWav, TheHeaderStrictReadersExpect)
{
    struct Case
    {
        int channels, rate;
        juce::int64 frames;
    };
    // The fourth case makes 536870900 * 8 = 4294967200 bytes of samples; with 50 header bytes more
    // it still fits a 32-bit size, while the last case doesn't.
    const Case cases[] = {
        { 1, 44100, 44100 },
        { 2, 48000, 8 * 48000 },
        { 2, 22050, 0 },                      // nothing rendered yet
        { 2, 192000, 536870900 },             // just under 4 GiB of samples
        { 2, 192000, juce::int64 (1) << 30 }, // 8 GiB: RF64
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.channels) + " channels, " + juce::String (c.frames) + " frames";
        const auto header = floatWavHeader (c.channels, c.rate, c.frames);
        // Widened to 64 bits before multiplying, since the last case's 8589934592 bytes exceed 32
        // bits.
        const auto dataBytes = static_cast<juce::uint64> (c.frames) * static_cast<juce::uint64> (c.channels) * 4;
        const auto rf64 = tagAt (header, 0) == "RF64";
        // The 50 bytes are what a RIFF size counts besides the samples: 4 for "WAVE", 26 for the
        // "fmt " chunk, 12 for "fact" and 8 for the head of "data".
        EXPECT_EQ (rf64, dataBytes + 50 > 0xffffffffu) << what;
        // RF64 puts a ds64 chunk of 8 + 28 = 36 bytes between "WAVE" and "fmt ", which moves the
        // latter from 12 to 48.
        const size_t fmt = rf64 ? 48 : 12;

        EXPECT_EQ (tagAt (header, 8), "WAVE") << what;
        if (rf64)
        {
            // The 32-bit size is filled with ones to say that the true size stands in the ds64
            // chunk.
            EXPECT_EQ (u32At (header, 4), 0xffffffffu);
            EXPECT_EQ (tagAt (header, 12), "ds64");
            // Three 64-bit values and one 32-bit table length: 8 + 8 + 8 + 4.
            EXPECT_EQ (u32At (header, 16), 28u);
            // The size leaves out the first eight bytes, the tag and the size field itself.
            EXPECT_EQ (u64At (header, 20), header.getSize() - 8 + dataBytes) << what;
            EXPECT_EQ (u64At (header, 28), dataBytes) << what;
            EXPECT_EQ (u64At (header, 36), static_cast<juce::uint64> (c.frames)) << what;
            EXPECT_EQ (u32At (header, 44), 0u);
        }
        else
        {
            EXPECT_EQ (tagAt (header, 0), "RIFF");
            EXPECT_EQ (u32At (header, 4), header.getSize() - 8 + dataBytes) << what;
        }

        EXPECT_EQ (tagAt (header, fmt), "fmt ") << what;
        // The 16 bytes of a plain format chunk plus the two of cbSize, checked below to be zero.
        EXPECT_EQ (u32At (header, fmt + 4), 18u) << what;
        EXPECT_EQ (u16At (header, fmt + 8), 3) << what << ": WAVE_FORMAT_IEEE_FLOAT";
        EXPECT_EQ (u16At (header, fmt + 10), c.channels) << what;
        EXPECT_EQ (u32At (header, fmt + 12), static_cast<juce::uint32> (c.rate)) << what;
        EXPECT_EQ (u32At (header, fmt + 16), static_cast<juce::uint32> (c.rate * c.channels * 4)) << what;
        EXPECT_EQ (u16At (header, fmt + 20), c.channels * 4) << what;
        EXPECT_EQ (u16At (header, fmt + 22), 32) << what;
        EXPECT_EQ (u16At (header, fmt + 24), 0) << what << ": cbSize";

        // Eight bytes of chunk head and 18 of content lie between the two tags.
        const auto fact = fmt + 26;
        EXPECT_EQ (tagAt (header, fact), "fact") << what;
        EXPECT_EQ (u32At (header, fact + 4), 4u) << what;
        // Counts frames, not single samples, so it doesn't grow with the channels.
        EXPECT_EQ (u32At (header, fact + 8), rf64 ? 0xffffffffu : static_cast<juce::uint32> (c.frames)) << what;
        EXPECT_EQ (tagAt (header, fact + 12), "data") << what;
        EXPECT_EQ (u32At (header, fact + 16), rf64 ? 0xffffffffu : static_cast<juce::uint32> (dataBytes)) << what;
        // The "fact" chunk takes 12 bytes and the head of "data" 8. The header is therefore 58
        // bytes long, or 94 as RF64.
        EXPECT_EQ (header.getSize(), fact + 20) << what << ": the samples follow";
    }
}

// Sends awkward floats through FloatWavWriter into memory and compares raw bytes, then checks what
// finish() does when fewer frames came than announced.
TEST (RenderFloatWav, WritesEachFloatsOwnBitsInterleaved)
{
    juce::AudioBuffer<float> block (2, 3);
    // Values that arithmetic on the way could change: a negative zero, a NaN, 1.0e-40, which is
    // below the smallest normal float, and one close to the largest.
    const float left[] = { 0.5f, -0.0f, 1.0e-40f }, right[] = { -1.5f, std::nanf (""), 3.0e38f };
    block.copyFrom (0, 0, left, 3);
    block.copyFrom (1, 0, right, 3);

    juce::MemoryOutputStream stream;
    FloatWavWriter writer (stream, 2, 44100, 5);
    // Three frames and then two make the five announced to the constructor. The second call passes
    // the same block with a smaller count, so its third frame must not be written.
    ASSERT_TRUE (writer.write (block, 3));
    ASSERT_TRUE (writer.write (block, 2));
    ASSERT_TRUE (writer.finish());

    const auto bytes = stream.getMemoryBlock();
    const auto header = floatWavHeader (2, 44100, 5);
    ASSERT_EQ (bytes.getSize(), header.getSize() + 5 * 2 * 4);
    EXPECT_EQ (std::memcmp (bytes.getData(), header.getData(), header.getSize()), 0);
    const float expected[] = { 0.5f, -1.5f, -0.0f, std::nanf (""), 1.0e-40f, 3.0e38f, 0.5f, -1.5f, -0.0f, std::nanf ("") };
    // Bytes are compared because as floats a NaN differs from itself and -0.0 equals 0.0.
    EXPECT_EQ (std::memcmp (static_cast<const char*> (bytes.getData()) + header.getSize(), expected, sizeof (expected)), 0);

    // Fewer frames than expected: the header is rewritten to what was written.
    juce::MemoryOutputStream shorter;
    // Announces 100 frames but gets three, so the header laid down for 100 has to be corrected in
    // finish().
    FloatWavWriter cut (shorter, 2, 44100, 100);
    ASSERT_TRUE (cut.write (block, 3));
    ASSERT_TRUE (cut.finish());
    const auto cutHeader = floatWavHeader (2, 44100, 3);
    EXPECT_EQ (std::memcmp (shorter.getData(), cutHeader.getData(), cutHeader.getSize()), 0);
    // Three frames of two channels at four bytes: 24 bytes after the header, with no padding up to
    // the announced length.
    EXPECT_EQ (shorter.getDataSize(), cutHeader.getSize() + 3 * 2 * 4);
}
