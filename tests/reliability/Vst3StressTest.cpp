// The built Ferrolume.vst3 under a demanding host, through the published VST3 interfaces: every
// sample rate, blocks from empty to 8192 samples, processing and activation toggled, buses changed,
// parameter changes at every sample offset, state saved and restored between blocks, the host's
// bypass, damaged audio, and the editor opened and closed while audio runs on another thread.

#include "BadAudio.h"
#include "HostScenario.h"
#include "host/Vst3Host.h"
#include "support/XDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <map>
#include <thread>

using namespace reliability;
using namespace reliability::vst3;

namespace
{
const char* const pedalParameterIds[] = { "steps", "rate", "depth", "pattern", "mix", "mode", "active", "sync" };
constexpr int numPedalParameters = static_cast<int> (std::size (pedalParameterIds));
constexpr int footswitchIndex = 6;

/** The normalised value of each pedal parameter that a saved state holds (the processor's block
    at its start: choice indices and raw values). */
std::map<Vst::ParamID, double> normalisedValuesIn (const std::vector<char>& state)
{
    std::map<Vst::ParamID, double> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.data(), static_cast<int> (state.size()));
    if (xml == nullptr)
        return values;

    const std::map<juce::String, double> choiceMaxima { { "steps", 4.0 }, { "mode", 2.0 } };
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        const auto raw = param->getDoubleAttribute ("value");
        const auto maximum = choiceMaxima.count (id) != 0 ? choiceMaxima.at (id) : 1.0;
        values[parameterIdFor (id.toRawUTF8())] = raw / maximum;
    }
    return values;
}

class Vst3Stress : public testing::Test
{
protected:
    void SetUp() override
    {
        prepareDisplay();
        ASSERT_TRUE (productModule().isLoaded()) << productModule().getError();
    }
};

/** Fills @p changes with points for a few parameters at every sample offset of the block (the
    adapter applies the last point of each queue). The footswitch mostly ends on and the host's
    bypass mostly off, so that the effect mostly runs. */
void addChangesAtEveryOffset (ParameterChanges& changes, Dice& dice, int numSamples)
{
    const auto points = std::max (numSamples, 1);
    for (int n = 1 + dice.below (4); n > 0; --n)
    {
        // The pedal's parameters, then the host's bypass; the footswitch, Sync and bypass are switches.
        const auto which = dice.below (numPedalParameters + 1);
        const auto id = which < numPedalParameters ? parameterIdFor (pedalParameterIds[which]) : bypassParameterId;
        const auto isSwitch = which >= footswitchIndex;
        const auto lastValue = which == footswitchIndex ? (dice.oneIn (4) ? 0.0 : 1.0) : (dice.oneIn (6) ? 1.0 : 0.0);

        for (int offset = 0; offset + 1 < points; ++offset)
            changes.addPoint (id, offset, isSwitch ? static_cast<double> (dice.below (2)) : static_cast<double> (dice.unit()));
        changes.addPoint (id, points - 1, isSwitch ? lastValue : static_cast<double> (dice.unit()));
    }
}
} // namespace

TEST_F (Vst3Stress, EverySampleRateAndBlockSizeWithEverythingAHostDoesBetweenBlocks)
{
    // One instance for all rates, as a host changes its rate on a live instance.
    PluginInstance plugin;
    ASSERT_TRUE (plugin.isComplete());

    ParameterChanges changes (16, maxBlockSize), outputChanges (16, 4);
    juce::AudioBuffer<float> input (2, maxBlockSize), output (2, maxBlockSize);
    Vst::ProcessContext context {};

    int blocksProcessed = 0, restores = 0, rejectedArrangements = 0;

    for (const auto sampleRate : sampleRates)
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz");
        Dice dice (static_cast<std::uint32_t> (sampleRate) + 1);
        ASSERT_EQ (plugin.setup (sampleRate, maxBlockSize), kResultOk);
        ASSERT_EQ (plugin.setArrangement (dice.oneIn (3) ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo), kResultTrue);
        ASSERT_EQ (plugin.setActive (true), kResultOk);
        plugin.setProcessing (true);

        std::vector<std::vector<char>> states;
        BlockCheck heard;
        HostileTransport transport;
        Vst::TSamples projectSamples = 0;

        for (int block = 0; block < 120; ++block)
        {
            // Between blocks: what hosts do to a running instance.
            if (dice.oneIn (10))
            {
                plugin.setProcessing (false);
                plugin.setProcessing (true);
            }

            if (dice.oneIn (12))
            {
                plugin.setProcessing (false);
                ASSERT_EQ (plugin.setActive (false), kResultOk);

                if (dice.oneIn (4))
                {
                    // Unequal buses are refused, and the instance stays usable.
                    EXPECT_NE (plugin.setArrangements (Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono), kResultTrue);
                    ++rejectedArrangements;
                }

                const auto arrangement = dice.oneIn (2) ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
                EXPECT_EQ (plugin.setArrangement (arrangement), kResultTrue);
                if (dice.oneIn (2))
                    ASSERT_EQ (plugin.setup (sampleRate, maxBlockSize), kResultOk);
                ASSERT_EQ (plugin.setActive (true), kResultOk);
                plugin.setProcessing (true);
            }

            if (dice.oneIn (8))
                states.push_back (plugin.saveState());

            if (! states.empty() && dice.oneIn (8))
            {
                const auto& state = states[static_cast<size_t> (dice.below (static_cast<int> (states.size())))];
                ASSERT_EQ (plugin.restoreState (state), kResultTrue);
                ++restores;

                // The same parameter values, and saving again gives the same bytes.
                for (const auto& [id, value] : normalisedValuesIn (state))
                    EXPECT_NEAR (plugin.getController().getParamNormalized (id), value, 1.0e-6) << id;
                EXPECT_EQ (plugin.saveState(), state);
            }

            const auto numSamples = nextBlockSize (dice);
            const auto inChannels = plugin.inputChannels();
            const auto outChannels = plugin.outputChannels();
            ASSERT_EQ (inChannels, outChannels);
            ASSERT_TRUE (inChannels == 1 || inChannels == 2);

            changes.clear();
            if (dice.oneIn (3))
                addChangesAtEveryOffset (changes, dice, numSamples);

            outputChanges.clear();
            // A play head that plays, jumps, stops and says what no host should.
            transport.perturb (dice);
            context = {};
            context.sampleRate = sampleRate;
            context.state = (transport.playing ? Vst::ProcessContext::kPlaying : 0u)
                            | (transport.tempoBpm ? Vst::ProcessContext::kTempoValid : 0u)
                            | (transport.positionQuarters ? Vst::ProcessContext::kProjectTimeMusicValid : 0u);
            context.tempo = transport.tempoBpm.value_or (0.0);
            context.projectTimeMusic = transport.positionQuarters.value_or (0.0);
            context.projectTimeSamples = projectSamples;
            projectSamples += numSamples;

            fillNoise (input, inChannels, numSamples, dice);
            const auto inPlace = dice.oneIn (4);
            auto& destination = inPlace ? input : output;
            ASSERT_EQ (plugin.process (input, destination, numSamples, &changes, dice.oneIn (2) ? &outputChanges : nullptr,
                                       dice.oneIn (2) ? &context : nullptr),
                       kResultTrue);

            transport.advance (numSamples, sampleRate);

            const auto check = checkBlock (destination, outChannels, numSamples);
            heard.finite = heard.finite && check.finite;
            heard.peak = std::max (heard.peak, check.peak);
            blocksProcessed += numSamples > 0 ? 1 : 0;
        }

        // A host flushing parameters without audio: no buses, no samples.
        changes.clear();
        addChangesAtEveryOffset (changes, dice, 0);
        Vst::ProcessData flush {};
        flush.inputParameterChanges = &changes;
        EXPECT_EQ (plugin.getProcessor().process (flush), kResultTrue);

        plugin.setProcessing (false);
        ASSERT_EQ (plugin.setActive (false), kResultOk);

        EXPECT_TRUE (heard.finite);
        EXPECT_LE (heard.peak, outputBound);
    }

    EXPECT_GT (blocksProcessed, 700);
    EXPECT_GT (restores, 20);
    EXPECT_GT (rejectedArrangements, 0);
}

// The host's bypass (the adapter's "Bypass" parameter) passes the input through untouched for as
// long as it is on, and the effect comes back when it is off.
TEST_F (Vst3Stress, HostBypassPassesAudioThroughAndGivesItBack)
{
    PluginInstance plugin;
    ASSERT_TRUE (plugin.isComplete());
    ASSERT_EQ (plugin.setup (44100.0, 512), kResultOk);
    ASSERT_EQ (plugin.setActive (true), kResultOk);
    plugin.setProcessing (true);

    ParameterChanges changes (4, 512);
    juce::AudioBuffer<float> input (2, 512), output (2, 512);
    Dice dice (9);

    for (int round = 0; round < 6; ++round)
    {
        const bool bypassed = round % 2 == 0;
        for (int block = 0; block < 20; ++block)
        {
            const auto numSamples = 1 + dice.below (512);
            changes.clear();
            if (block == 0)
                for (int offset = 0; offset < numSamples; ++offset)
                    changes.addPoint (bypassParameterId, offset, offset + 1 == numSamples ? (bypassed ? 1.0 : 0.0) : dice.unit());

            fillNoise (input, 2, numSamples, dice);
            ASSERT_EQ (plugin.process (input, output, numSamples, &changes), kResultTrue);

            bool identical = true;
            for (int c = 0; c < 2; ++c)
                identical = identical && std::memcmp (input.getReadPointer (c), output.getReadPointer (c), sizeof (float) * static_cast<size_t> (numSamples)) == 0;
            EXPECT_EQ (identical, bypassed) << "round " << round << " block " << block;
        }
    }

    plugin.setProcessing (false);
    plugin.setActive (false);
}

namespace
{
class Vst3DamagedInput : public testing::TestWithParam<Damage>
{
protected:
    void SetUp() override { ASSERT_TRUE (productModule().isLoaded()) << productModule().getError(); }
};
} // namespace

TEST_P (Vst3DamagedInput, LeavesOutputFiniteAndRecovers)
{
    PluginInstance plugin;
    ASSERT_TRUE (plugin.isComplete());
    constexpr int blockSize = 480;
    ASSERT_EQ (plugin.setup (48000.0, blockSize), kResultOk);
    ASSERT_EQ (plugin.setActive (true), kResultOk);
    plugin.setProcessing (true);

    ParameterChanges changes (8, 1);
    changes.addPoint (parameterIdFor ("depth"), 0, 1.0);
    changes.addPoint (parameterIdFor ("mix"), 0, 0.8);
    changes.addPoint (parameterIdFor ("mode"), 0, 1.0); // "Difference"
    changes.addPoint (parameterIdFor ("rate"), 0, 1.0);

    juce::AudioBuffer<float> input (2, blockSize), output (2, blockSize);
    Dice dice (4);
    BlockCheck during, after;

    for (int block = 0; block < 100; ++block)
    {
        fillNoise (input, 2, blockSize, dice);
        const bool damaged = block >= 10 && block < 13;
        if (damaged)
            GetParam().apply (input, 2, blockSize, block - 10);

        ASSERT_EQ (plugin.process (input, output, blockSize, block == 0 ? &changes : nullptr), kResultTrue);
        auto& check = block >= 70 ? after : during;
        check.add (output, 2, blockSize);
    }

    EXPECT_TRUE (during.finite);
    EXPECT_TRUE (after.sane()) << after.peak;
    EXPECT_GT (after.peak, 0.05f);

    plugin.setProcessing (false);
    plugin.setActive (false);
}

INSTANTIATE_TEST_SUITE_P (Vst3Stress, Vst3DamagedInput, testing::ValuesIn (damages),
                          [] (const auto& info) { return std::string (info.param.name); });

// The editor, embedded in a real X window with the run loop a Linux host offers, opened and closed
// again and again while another thread processes audio with parameter changes; state saved and
// restored and parameters edited while it is open.
TEST_F (Vst3Stress, EditorOpensAndClosesWhileAudioRuns)
{
    ASSERT_TRUE (prepareDisplay()) << "no display: run under xvfb-run";

    PluginInstance plugin;
    ASSERT_TRUE (plugin.isComplete());
    ASSERT_EQ (plugin.setup (48000.0, 1024), kResultOk);
    ASSERT_EQ (plugin.setActive (true), kResultOk);
    plugin.setProcessing (true);

    std::atomic<bool> stop { false }, audioChangesParameters { true };
    std::atomic<int> audioBlocks { 0 };
    std::atomic<bool> audioSane { true };

    std::thread audio ([&] {
        ParameterChanges changes (16, 1024);
        juce::AudioBuffer<float> input (2, 1024), output (2, 1024);
        Dice dice (31);
        while (! stop.load())
        {
            const auto numSamples = dice.below (1025);
            changes.clear();
            if (audioChangesParameters.load() && dice.oneIn (4))
                for (int offset = 0; offset < std::max (numSamples, 1); ++offset)
                    changes.addPoint (parameterIdFor (pedalParameterIds[dice.below (6)]), offset, dice.unit());

            fillNoise (input, 2, numSamples, dice);
            if (plugin.process (input, output, numSamples, &changes) != kResultTrue || ! checkBlock (output, 2, numSamples).sane())
                audioSane = false;
            ++audioBlocks;
        }
    });

    HostWindow window (800, 800);
    ASSERT_TRUE (window.isOpen());
    HostFrame frame;
    Dice dice (37);
    std::vector<char> stateWhileOpen;

    for (int opening = 0; opening < 4; ++opening)
    {
        Vst3Ptr<IPlugView> view (plugin.getController().createView (Vst::ViewType::kEditor));
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
        view->setFrame (&frame);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (window.getWindowId()), kPlatformTypeX11EmbedWindowID), kResultOk);
        EXPECT_TRUE (frame.hasRegistrations());

        ViewRect size {};
        ASSERT_EQ (view->getSize (&size), kResultOk);
        EXPECT_GT (size.getWidth(), 0);
        EXPECT_GT (size.getHeight(), 0);
        window.setSize (size.getWidth(), size.getHeight());

        for (int round = 0; round < 10; ++round)
        {
            frame.pump (5);
            window.flush();

            // Parameter edits the host makes while the editor shows them.
            auto& controller = plugin.getController();
            const auto id = parameterIdFor (pedalParameterIds[dice.below (6)]);
            controller.setParamNormalized (id, dice.unit());

            if (round == 3)
                stateWhileOpen = plugin.saveState();
            if (round == 6 && ! stateWhileOpen.empty())
            {
                // The audio thread stops sending changes (the block it may be in still counts), so
                // that nothing changes between the restore and the save.
                audioChangesParameters = false;
                for (const auto quiet = audioBlocks.load() + 2; audioBlocks.load() < quiet;)
                    frame.pump (1);

                ASSERT_EQ (plugin.restoreState (stateWhileOpen), kResultTrue);
                EXPECT_EQ (plugin.saveState(), stateWhileOpen);
                audioChangesParameters = true;
            }

            if (round == 8)
            {
                // Sizes a host may propose: tiny, huge, odd; the view settles on what it accepts.
                ViewRect proposal (0, 0, round * 37 + 10, 5000);
                if (view->checkSizeConstraint (&proposal) == kResultTrue)
                    EXPECT_EQ (view->onSize (&proposal), kResultOk);
            }
        }

        // Audio keeps running however long the editor takes.
        const auto before = audioBlocks.load();
        while (audioBlocks.load() < before + 20)
            frame.pump (1);

        EXPECT_EQ (view->removed(), kResultOk);
        view->setFrame (nullptr);
        view.reset();
        frame.pump (3);
    }

    stop = true;
    audio.join();
    EXPECT_TRUE (audioSane.load());
    EXPECT_GT (audioBlocks.load(), 80);

    plugin.setProcessing (false);
    plugin.setActive (false);
}

namespace
{
struct ForgedTrailer
{
    const char* name;
    /** The private block's length field, given the length of the state it ends. */
    std::uint64_t (*lengthField) (std::uint64_t stateSize);
};

void PrintTo (const ForgedTrailer& t, std::ostream* os) { *os << t.name; }

// The adapter's private block ends a state with its length and the text "JUCEPrivateData"; the
// length is read from the end, so a damaged or forged one may claim more than the state holds.
const ForgedTrailer forgedTrailers[] = {
    { "Zero", [] (std::uint64_t) -> std::uint64_t { return 0; } },
    { "WholeState", [] (std::uint64_t size) { return size; } },
    { "OneMoreThanTheState", [] (std::uint64_t size) { return size + 1; } },
    { "JustBeyondTheProcessorBlock", [] (std::uint64_t size) { return size - 30; } },
    { "Megabyte", [] (std::uint64_t) -> std::uint64_t { return 1ull << 20; } },
    { "Gigabyte", [] (std::uint64_t) -> std::uint64_t { return 1ull << 30; } },
    { "Huge", [] (std::uint64_t) -> std::uint64_t { return 1ull << 40; } },
    { "AllBitsSet", [] (std::uint64_t) -> std::uint64_t { return ~0ull; } },
};

// States that are little more than the private block's ending: the length is read from bytes that
// may not even be the state's own.
const std::vector<std::vector<char>> shortStates = [] {
    const std::string marker = "JUCEPrivateData";
    std::vector<std::vector<char>> states;
    for (const std::size_t before : { 0, 7, 8, 15 })
    {
        std::vector<char> state (before, '\x95');
        for (int i = 0; i < 8; ++i)
            state.push_back ('\x95');
        state.insert (state.end(), marker.begin(), marker.end());
        states.push_back (state);
    }
    return states;
}();

class Vst3ForgedTrailer : public testing::TestWithParam<ForgedTrailer>
{
protected:
    void SetUp() override { ASSERT_TRUE (productModule().isLoaded()) << productModule().getError(); }
};
} // namespace

TEST_P (Vst3ForgedTrailer, IsRefusedOrReadSafely)
{
    PluginInstance plugin;
    ASSERT_TRUE (plugin.isComplete());
    auto state = plugin.saveState();
    const std::string marker = "JUCEPrivateData";
    ASSERT_GT (state.size(), marker.size() + 8);

    // Overwrite the length field in front of the final marker.
    const auto length = GetParam().lengthField (state.size());
    std::memcpy (state.data() + state.size() - marker.size() - 8, &length, 8);

    plugin.restoreState (state);

    // Whatever became of it: the instance reports legal values and still works.
    for (const auto value : plugin.parameterValues())
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0 && value <= 1.0) << value;

    ASSERT_EQ (plugin.setup (44100.0, 128), kResultOk);
    ASSERT_EQ (plugin.setActive (true), kResultOk);
    juce::AudioBuffer<float> input (2, 128), output (2, 128);
    Dice dice (71);
    fillNoise (input, 2, 128, dice);
    EXPECT_EQ (plugin.process (input, output, 128), kResultTrue);
    EXPECT_TRUE (checkBlock (output, 2, 128).sane());
    plugin.setActive (false);
}

TEST_F (Vst3Stress, StatesOfLittleMoreThanThePrivateBlockEndingAreSurvived)
{
    PluginInstance plugin;
    ASSERT_TRUE (plugin.isComplete());
    const auto before = plugin.saveState();

    for (const auto& state : shortStates)
    {
        plugin.restoreState (state);
        EXPECT_EQ (plugin.saveState(), before) << state.size() << " bytes";
    }
}

namespace
{
struct ForgedBlock
{
    const char* name;
    std::vector<unsigned char> bytes; // the private block: a value tree in JUCE's binary form
};

void PrintTo (const ForgedBlock& b, std::ostream* os) { *os << b.name; }

// Counts and sizes in JUCE's compressed form: a length byte, then little-endian bytes.
const std::vector<unsigned char> hugeCount { 0x04, 0xff, 0xff, 0xff, 0x7f };

std::vector<unsigned char> join (std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

const std::vector<unsigned char> treeName { 'J', 'U', 'C', 'E', 'P', 'r', 'i', 'v', 'a', 't', 'e', 'D', 'a', 't', 'a', 0 };
const std::vector<unsigned char> bypassName { 'B', 'y', 'p', 'a', 's', 's', 0 };

const ForgedBlock forgedBlocks[] = {
    { "PropertyCount", join ({ treeName, hugeCount }) },
    { "ChildCount", join ({ treeName, { 0x00 }, hugeCount }) },
    { "ArrayCount", join ({ treeName, { 0x01, 0x01 }, bypassName, { 0x01, 0x06, 0x07 }, hugeCount, { 0x00 } }) },
    { "BinarySize", join ({ treeName, { 0x01, 0x01 }, bypassName, hugeCount, { 0x08, 0x00 } }) },
    { "StringSize", join ({ treeName, { 0x01, 0x01 }, bypassName, hugeCount, { 0x05, 'x', 0x00 } }) },
    { "DeepNesting", [] {
         std::vector<unsigned char> block;
         for (int depth = 0; depth < 200; ++depth)
             block.insert (block.end(), { 'T', 0x00, 0x00, 0x01, 0x01 });
         return block;
     }() },
};

class Vst3ForgedPrivateBlock : public testing::TestWithParam<ForgedBlock>
{
protected:
    void SetUp() override { ASSERT_TRUE (productModule().isLoaded()) << productModule().getError(); }
};
} // namespace

// The private block itself damaged: counts and sizes far beyond the bytes present, nesting without
// end. JUCE's reader would loop through the counts or allocate for them; the state is
// refused instead, and the instance keeps its settings.
TEST_P (Vst3ForgedPrivateBlock, IsRefused)
{
    PluginInstance source, plugin;
    ASSERT_TRUE (source.isComplete() && plugin.isComplete());
    source.getController().setParamNormalized (parameterIdFor ("rate"), 0.9);
    auto state = source.saveState();

    // Keep the processor's block (its length field plus 9 bytes) and the 64-bit zero after it;
    // replace the private block behind them.
    const auto processorBlockSize = static_cast<size_t> (juce::ByteOrder::littleEndianInt (state.data() + 4)) + 9;
    ASSERT_LT (processorBlockSize + 8, state.size());
    state.resize (processorBlockSize + 8);
    const auto& block = GetParam().bytes;
    state.insert (state.end(), block.begin(), block.end());
    const auto length = static_cast<std::uint64_t> (block.size()); // little-endian, as the adapter writes it
    const auto* lengthBytes = reinterpret_cast<const char*> (&length);
    state.insert (state.end(), lengthBytes, lengthBytes + 8);
    const std::string marker = "JUCEPrivateData";
    state.insert (state.end(), marker.begin(), marker.end());

    const auto before = plugin.saveState();
    EXPECT_EQ (plugin.restoreState (state), kResultFalse);
    EXPECT_EQ (plugin.saveState(), before);
}

INSTANTIATE_TEST_SUITE_P (Vst3Stress, Vst3ForgedPrivateBlock, testing::ValuesIn (forgedBlocks),
                          [] (const auto& info) { return std::string (info.param.name); });

INSTANTIATE_TEST_SUITE_P (Vst3Stress, Vst3ForgedTrailer, testing::ValuesIn (forgedTrailers),
                          [] (const auto& info) { return std::string (info.param.name); });

// Hosts that get the order of things or the rate wrong: processing before activation, and set-ups
// at rates that are not positive numbers. Nothing crashes and finite input gives finite output.
TEST_F (Vst3Stress, ProcessingBeforeActivationAndUnusableRatesAreSurvived)
{
    const double rates[] = { 48000.0, 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
    juce::AudioBuffer<float> input (2, 256), output (2, 256);
    Dice dice (73);

    for (const auto rate : rates)
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        PluginInstance plugin;
        ASSERT_TRUE (plugin.isComplete());
        plugin.setup (rate, 256);

        // Before activation.
        fillNoise (input, 2, 256, dice);
        plugin.process (input, output, 256);
        EXPECT_TRUE (checkBlock (output, 2, 256).sane());

        plugin.setActive (true);
        plugin.setProcessing (true);
        for (int block = 0; block < 10; ++block)
        {
            fillNoise (input, 2, 256, dice);
            plugin.process (input, output, 256);
            EXPECT_TRUE (checkBlock (output, 2, 256).sane());
        }
        plugin.setProcessing (false);
        plugin.setActive (false);
    }
}
