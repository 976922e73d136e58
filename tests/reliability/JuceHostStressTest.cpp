// The built Ferrolume.vst3 under JUCE's own VST3 hosting, as a JUCE-based host drives it:
// every sample rate, block sizes from 0 to 8192 changing from block to block, prepare and release
// between blocks, mono and stereo layouts, parameter changes (Sync among them) under a play head
// that plays, jumps, stops and reports values no host should, the host bypass, state saved and
// restored, and the editor opened and closed while another thread processes audio.

#include "HostScenario.h"
#include "host/ProductBundle.h"
#include "support/MessageLoop.h"
#include "support/ProcessorHelpers.h"
#include "support/XDisplay.h"

#include "pedals/tessary/TessaryParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace reliability;

namespace
{
// The description and the error text are dropped here, so callers learn of a failed load only from
// the null pointer they assert against.
std::unique_ptr<juce::AudioPluginInstance> loadBundle (double sampleRate, int blockSize)
{
    juce::PluginDescription description;
    juce::String error;
    return loadProductBundle (sampleRate, blockSize, description, error);
}

// Normalised values in the plug-in's parameter order, so two results can be compared element by
// element.
std::vector<float> parameterValues (juce::AudioProcessor& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

class JuceHostStress : public testing::Test
{
protected:
    // The result is ignored here because only the editor test requires a display; that test calls
    // this again and asserts on it.
    void SetUp() override { prepareDisplay(); }
};
} // namespace

// One instance lives through all the sample rates, so whatever one rate leaves behind is carried
// into the next. Before each block the dice decide which host actions happen, and several can fall
// between the same two blocks.
TEST_F (JuceHostStress, EverySampleRateAndBlockSizeWithEverythingAHostDoesBetweenBlocks)
{
    auto plugin = loadBundle (44100.0, maxBlockSize);
    ASSERT_NE (plugin, nullptr);
    auto& parameters = plugin->getParameters();
    // The code below addresses parameters by fixed index, so a changed count must stop the test
    // before a wrong one is driven.
    ASSERT_EQ (parameters.size(), 9);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    juce::AudioBuffer<float> buffer (2, maxBlockSize);
    juce::MidiBuffer midi;
    int blocksProcessed = 0, restores = 0;
    HostilePlayHead playHead;
    plugin->setPlayHead (&playHead);

    for (const auto sampleRate : sampleRates)
    {
        SCOPED_TRACE (testing::Message() << sampleRate << " Hz");
        // Each rate gets its own repeatable sequence, so a failure at one rate does not depend on
        // how many draws another rate made.
        Dice dice (static_cast<std::uint32_t> (sampleRate) + 2);
        int channels = dice.oneIn (3) ? 1 : 2;
        ASSERT_TRUE (plugin->setBusesLayout (layoutOf (channels)));
        plugin->setRateAndBufferSizeDetails (sampleRate, maxBlockSize);
        plugin->prepareToPlay (sampleRate, maxBlockSize);

        // Each saved state is kept with the parameter values it must bring back. The list starts
        // empty at every rate.
        std::vector<std::pair<juce::MemoryBlock, std::vector<float>>> states;
        BlockCheck output;

        for (int block = 0; block < 120; ++block)
        {
            if (dice.oneIn (12))
            {
                // A VST3 plug-in may change its bus arrangement only while inactive, hence
                // release, layout, prepare in this order. The draw may give the same width again,
                // which covers a plain re-prepare.
                plugin->releaseResources();
                channels = dice.oneIn (2) ? 1 : 2;
                ASSERT_TRUE (plugin->setBusesLayout (layoutOf (channels)));
                plugin->prepareToPlay (sampleRate, maxBlockSize);
            }

            // One to three changes among parameters 0 to 5; the same one may be drawn twice, so a
            // later value replaces an earlier one before any audio runs.
            if (dice.oneIn (3))
                for (int n = 1 + dice.below (3); n > 0; --n)
                    parameters[dice.below (6)]->setValueNotifyingHost (dice.unit());

            if (dice.oneIn (6))
                parameters[indexOf (TessaryParameter::sync)]->setValueNotifyingHost (dice.oneIn (2) ? 0.0f : 1.0f);

            // Switched on in three draws out of four, so that most blocks exercise the effect and
            // not the switched-off path.
            if (dice.oneIn (10))
                parameters[6]->setValueNotifyingHost (dice.oneIn (4) ? 0.0f : 1.0f); // the footswitch

            if (dice.oneIn (10))
                bypass->setValueNotifyingHost (dice.oneIn (3) ? 1.0f : 0.0f);

            if (dice.oneIn (8))
            {
                // The host's view of a parameter holds what it last sent until the plug-in's own
                // (snapped) value comes back; reading the state back once gives the values the
                // state stands for, which every later restore must reproduce.
                auto state = saveState (*plugin);
                restoreState (*plugin, state);
                states.emplace_back (std::move (state), parameterValues (*plugin));
            }

            // The parameters may have moved far since the state was saved. Both the values and the
            // bytes of a fresh save must match exactly, with no tolerance.
            if (! states.empty() && dice.oneIn (8))
            {
                const auto& [state, values] = states[static_cast<size_t> (dice.below (static_cast<int> (states.size())))];
                restoreState (*plugin, state);
                ++restores;
                EXPECT_EQ (parameterValues (*plugin), values);
                EXPECT_EQ (saveState (*plugin), state);
            }

            const auto numSamples = nextBlockSize (dice);
            // The last argument keeps the existing allocation when the size shrinks. Channel count
            // and length must match the current layout and draw, as the plug-in reads both from
            // the buffer.
            buffer.setSize (channels, numSamples, false, false, true);
            fillNoise (buffer, channels, numSamples, dice);
            // The play head changes before the block and advances by the same numSamples after it,
            // so the plug-in sees the position of the block's first sample.
            playHead.beforeBlock (dice);
            plugin->processBlock (buffer, midi);
            playHead.afterBlock (numSamples, sampleRate);

            const auto check = checkBlock (buffer, channels, numSamples);
            // Finiteness is tracked apart from the peak because std::max keeps the old peak when
            // the new value is NaN; the peak alone would hide it.
            output.finite = output.finite && check.finite;
            output.peak = std::max (output.peak, check.peak);
            blocksProcessed += numSamples > 0 ? 1 : 0;
        }

        plugin->releaseResources();
        EXPECT_TRUE (output.finite);
        EXPECT_LE (output.peak, outputBound);
    }

    // Guards against a run that tests little. Eight rates of 120 blocks make 960, of which about
    // one in 36 is expected to be empty.
    EXPECT_GT (blocksProcessed, 700);
    EXPECT_GT (restores, 20);
}

// The test thread runs the message loop and the editor while a second thread processes without
// pause. They share the plug-in and the atomics below.
TEST_F (JuceHostStress, EditorOpensAndClosesWhileAudioRuns)
{
    ASSERT_TRUE (prepareDisplay()) << "no display: run under xvfb-run";

    auto plugin = loadBundle (48000.0, 1024);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 1024);

    std::atomic<bool> stop { false }, audioChangesParameters { true }, audioSane { true };
    std::atomic<int> audioBlocks { 0 };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 1024);
        juce::MidiBuffer midi;
        Dice dice (41);
        while (! stop.load())
        {
            // 0 to 1024 inclusive, so never more than the prepared block size.
            const auto numSamples = dice.below (1025);
            buffer.setSize (2, numSamples, false, false, true);
            fillNoise (buffer, 2, numSamples, dice);
            // Uses setValue, which does not notify listeners, while the message thread uses the
            // notifying call.
            if (audioChangesParameters.load() && dice.oneIn (4))
                plugin->getParameters()[dice.below (6)]->setValue (dice.unit());
            plugin->processBlock (buffer, midi);
            // Only ever cleared, so one bad block is remembered until the check after the join.
            if (! checkBlock (buffer, 2, numSamples).sane())
                audioSane = false;
            ++audioBlocks;
        }
    });

    Dice dice (43);
    for (int opening = 0; opening < 4; ++opening)
    {
        // The caller owns the editor that JUCE returns.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        for (int round = 0; round < 10; ++round)
        {
            runMessageLoopFor (20);
            plugin->getParameters()[dice.below (6)]->setValueNotifyingHost (dice.unit());

            if (round == 5)
            {
                audioChangesParameters = false;
                // The block under way may have read the flag before it was cleared. Its end
                // accounts for the first count; the second belongs to a block that began
                // afterwards and left the parameters alone, so the state can be compared.
                const auto quiet = audioBlocks.load() + 2;
                EXPECT_TRUE (runMessageLoopUntil ([&] { return audioBlocks.load() >= quiet; }, 10000));

                const auto state = saveState (*plugin);
                restoreState (*plugin, state);
                EXPECT_EQ (saveState (*plugin), state);
                audioChangesParameters = true;
            }

            // Widths of 300, 350, 400 and 450 over the four openings.
            if (round == 7)
                editor->setSize (300 + 50 * opening, 300);
        }

        // Twenty more blocks must finish with the editor still open, which shows that the audio
        // thread has not stalled.
        const auto before = audioBlocks.load();
        EXPECT_TRUE (runMessageLoopUntil ([&] { return audioBlocks.load() >= before + 20; }, 10000));

        // The processor remembers its active editor and must be told before the editor goes;
        // otherwise the next createEditorIfNeeded could return the deleted one.
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        runMessageLoopFor (10);
    }

    stop = true;
    // Joining comes before the final check and releaseResources, so no block can be running while
    // resources are released.
    audio.join();
    EXPECT_TRUE (audioSane.load());
    plugin->releaseResources();
}
