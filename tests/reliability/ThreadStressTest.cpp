// The two threads the product runs on, at once: the message thread changes parameters through the
// parameter objects, saves and restores state, opens, repaints and closes the editor and runs its
// timers, while an audio thread processes block after block. The audio thread never allocates,
// locks or waits, never waits for the message thread, and its output stays sane, under a play head
// that plays, jumps, stops and reports values no host should. A third thread reads Rate's value
// text, which follows Sync, while the message thread flips Sync, as hosts ask for texts from any
// thread. Built with ThreadSanitizer (make check-sanitize), this is also the race test of the
// shared parameters.

#include "HostScenario.h"
#include "support/XDisplay.h"

#include "framework/dsp/LatestValue.h"
#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "pedals/tessary/TessaryParameters.h"
#include "support/MessageLoop.h"
#include "support/RealtimeProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace reliability;

namespace
{
/** The audio side: its own thread, processing until told to stop. */
class AudioThread
{
public:
    explicit AudioThread (PedalPluginProcessor& processorToRun)
        : processor (processorToRun), thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return processedBlocks.load(); }
    bool sane() const { return outputSane.load(); }

    /** Valid once stopped. */
    const RealtimeTotals& totals() const { return counted; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, maxBlockSize);
        juce::MidiBuffer midi;
        Dice dice (53);
        HostilePlayHead playHead;
        processor.setPlayHead (&playHead);

        while (! stopping.load())
        {
            // Mostly host-sized blocks, sometimes empty or the largest.
            const auto numSamples = dice.oneIn (16) ? nextBlockSize (dice) : 32 * (1 + dice.below (32));
            buffer.setSize (2, numSamples, false, false, true);
            fillNoise (buffer, 2, numSamples, dice);
            playHead.beforeBlock (dice);

            {
                const RealtimeProbe probe;
                processor.processBlock (buffer, midi);
                counted.add (probe.counted());
            }

            playHead.afterBlock (numSamples, 48000.0);

            if (! checkBlock (buffer, 2, numSamples).sane())
                outputSane = false;
            ++processedBlocks;
        }

        processor.setPlayHead (nullptr);
    }

    PedalPluginProcessor& processor;
    std::atomic<bool> stopping { false }, outputSane { true };
    std::atomic<int> processedBlocks { 0 };
    RealtimeTotals counted;
    std::thread thread;
};

/** Reads a parameter's value text over and over on a thread of its own, as hosts do. */
class TextReader
{
public:
    explicit TextReader (juce::AudioProcessorParameter& parameterToRead)
        : parameter (parameterToRead), thread ([this] { run(); })
    {
    }

    ~TextReader() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    int reads() const { return count.load(); }
    bool allNamed() const { return named.load(); }

private:
    void run()
    {
        while (! stopping.load())
        {
            if (parameter.getCurrentValueAsText().isEmpty())
                named = false;
            ++count;
        }
    }

    juce::AudioProcessorParameter& parameter;
    std::atomic<bool> stopping { false }, named { true };
    std::atomic<int> count { 0 };
    std::thread thread;
};
} // namespace

TEST (ThreadStress, MessageThreadWorkWhileTheAudioThreadProcesses)
{
    ASSERT_TRUE (prepareDisplay()) << "no display: run under xvfb-run";
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    PedalPluginProcessor processor (createTessaryDescriptor());
    processor.prepareToPlay (48000.0, maxBlockSize);
    auto& parameters = processor.getParameters();
    SavedStates states;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Dice dice (59);
    int editorOpenings = 0, snapshots = 0, waitsForAudio = 0;

    AudioThread audio (processor);
    TextReader rateText (*parameters[indexOf (TessaryParameter::rate)]);
    int syncFlips = 0;

    for (int round = 0; round < 200; ++round)
    {
        for (int n = 1 + dice.below (3); n > 0; --n)
        {
            const auto index = dice.below (parameters.size());
            auto* parameter = parameters[index];
            const auto isSwitch = index == indexOf (TessaryParameter::active) || index == indexOf (TessaryParameter::sync);
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (isSwitch ? (dice.oneIn (3) ? 0.0f : 1.0f) : dice.unit());
            parameter->endChangeGesture();
        }

        if (dice.oneIn (3))
        {
            auto* sync = parameters[indexOf (TessaryParameter::sync)];
            sync->setValueNotifyingHost (sync->getValue() < 0.5f ? 1.0f : 0.0f);
            ++syncFlips;
        }

        if (dice.oneIn (5))
            states.save (processor);

        if (! states.empty() && dice.oneIn (5))
            states.restoreOne (processor, dice);

        if (dice.oneIn (12))
        {
            if (editor == nullptr)
            {
                editor.reset (processor.createEditorIfNeeded());
                ASSERT_NE (editor, nullptr);
                editor->addToDesktop (0);
                editor->setVisible (true);
                ++editorOpenings;
            }
            else
            {
                processor.editorBeingDeleted (editor.get());
                editor.reset();
            }
        }

        if (editor != nullptr)
        {
            editor->repaint();
            if (dice.oneIn (4))
            {
                // Paints the whole editor on this thread, now.
                const auto picture = editor->createComponentSnapshot (editor->getLocalBounds());
                EXPECT_TRUE (picture.isValid());
                ++snapshots;
            }
        }

        // Timers (the value-tree state's, the skin's) and asynchronous updates run here.
        dispatchWaitingMessages (10);

        // The audio thread gets on without the message thread: this one dispatches nothing until
        // the audio thread has finished more blocks.
        if (dice.oneIn (10))
        {
            for (const auto target = audio.blocks() + 3; audio.blocks() < target;)
                std::this_thread::yield();
            ++waitsForAudio;
        }
    }

    if (editor != nullptr)
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    audio.stop();
    rateText.stop();
    EXPECT_TRUE (audio.sane());
    EXPECT_TRUE (rateText.allNamed());
    EXPECT_GT (rateText.reads(), 0);
    EXPECT_GT (syncFlips, 20);
    EXPECT_GT (audio.blocks(), 0);
    EXPECT_GT (editorOpenings, 2);
    EXPECT_GT (snapshots, 5);
    EXPECT_GT (waitsForAudio, 5);
    EXPECT_EQ (audio.totals().allocations, 0u);
    EXPECT_EQ (audio.totals().newCalls, 0u);
    EXPECT_EQ (audio.totals().locks, 0u);
    EXPECT_EQ (audio.totals().waits, 0u);
}

TEST (ThreadStress, StepDisplayFramesCrossWholeFromTheAudioThreadToTheEditor)
{
    // The writer fills every field of frame k with k; a reader that ever sees two values in one
    // frame has read one half written. It reads far more often than an editor does.
    LatestValue<StepDisplayFrame> latest;
    std::atomic<bool> done { false };
    constexpr int frames = 200000;

    std::thread writer ([&] {
        StepDisplayFrame frame;
        for (int k = 1; k <= frames; ++k)
        {
            frame.numSteps = frame.numLights = frame.currentLight = k;
            frame.pass = k;
            for (auto& row : frame.levels)
                row.fill (static_cast<float> (k));
            latest.write (frame);
        }
        done = true;
    });

    StepDisplayFrame seen;
    int reads = 0, torn = 0, last = 0, backwards = 0;
    for (;;)
    {
        const auto finished = done.load();
        if (! latest.read (seen))
        {
            if (finished)
                break;
            continue;
        }

        ++reads;
        const auto k = seen.numSteps;
        bool whole = seen.numLights == k && seen.currentLight == k && seen.pass == k;
        for (const auto& row : seen.levels)
            for (const auto level : row)
                whole = whole && level == static_cast<float> (k);
        torn += whole ? 0 : 1;
        backwards += k < last ? 1 : 0;
        last = k;
    }
    writer.join();

    EXPECT_GT (reads, 0);
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (backwards, 0);
    EXPECT_EQ (last, frames) << "the last frame written is the last one read";
}
