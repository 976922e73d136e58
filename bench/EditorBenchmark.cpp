// What an open editor costs: the paint of a whole frame after a resize, a full repaint as an
// uncovered window gets, one tick of the refresh timer with nothing changed, and the processor
// time the whole process uses while the editor sits idle on screen.
//
//     xvfb-run -a build/bench/ferrolume_editor_bench [--seconds N] [--widths 640,1280]
//
// The editor is a window of its own on the display, painted by JUCE's Linux peer as in
// a host. Frame times paint into an image the way the peer does (its transfer to the X server,
// which does not depend on what is painted, is left out); the idle figure is everything, shown
// next to the same figure for an empty window of JUCE's.

#include "support/SystemMessageQueue.h"
#include "support/XDisplay.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** User and system time of every thread of the process. */
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return static_cast<double> (t.tv_sec) + 1.0e-6 * static_cast<double> (t.tv_usec); };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

/** Handles window-system events and timers as a host's event loop does, sleeping while idle. */
void runMessageLoopFor (double seconds)
{
    const auto start = Clock::now();

    while (secondsSince (start) < seconds)
        dispatchNextSystemMessage (false);
}

/** Handles what is pending now and returns at once. */
void drainMessages()
{
    for (int i = 0; i < 1000 && dispatchNextSystemMessage (true); ++i)
    {
    }
}

double medianMilliseconds (int repetitions, const std::function<void()>& prepare, const std::function<void()>& measured)
{
    std::vector<double> times;

    for (int i = 0; i < repetitions; ++i)
    {
        prepare();
        const auto start = Clock::now();
        measured();
        times.push_back (1000.0 * secondsSince (start));
    }

    std::sort (times.begin(), times.end());
    return times[times.size() / 2];
}

struct Figures
{
    int width = 0, height = 0;
    double frameAfterResizeMs = 0, fullFrameMs = 0, idleTickMs = 0, idleCpuPercent = 0;
};

Figures measure (PedalPluginProcessor& processor, int width, double idleSeconds)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setBoundsConstrained (editor->getBounds().withWidth (width));
    editor->addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
    editor->setVisible (true);
    runMessageLoopFor (0.5); // mapped, exposed and painted once

    Figures figures;
    figures.width = editor->getWidth();
    figures.height = editor->getHeight();

    const auto paintWholeFrame = [&editor] {
        juce::Image frame (juce::Image::RGB, editor->getWidth(), editor->getHeight(), false);
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, true);
    };

    const auto size = editor->getBounds();
    const auto otherSize = editor->getBounds().withWidth (width - 40);

    figures.frameAfterResizeMs = medianMilliseconds (
        9,
        [&] { editor->setBoundsConstrained (otherSize); drainMessages(); },
        [&] { editor->setBoundsConstrained (size); paintWholeFrame(); });
    drainMessages();

    figures.fullFrameMs = medianMilliseconds (
        15, [] {}, paintWholeFrame);

    // One tick of the skin's refresh timer, and whatever it leaves for the window to paint.
    auto* skin = editor->getChildComponent (0);
    auto* refreshTimer = dynamic_cast<juce::Timer*> (skin);
    auto* peer = editor->getPeer();

    if (refreshTimer != nullptr && peer != nullptr)
    {
        // Ticks by hand, each once the window has finished with everything before it (the peer
        // skips a paint while the X server still holds the previous one).
        const auto interval = refreshTimer->getTimerInterval();
        refreshTimer->stopTimer();
        figures.idleTickMs = medianMilliseconds (
            15,
            [] { runMessageLoopFor (0.1); },
            [&] { refreshTimer->timerCallback(); peer->performAnyPendingRepaintsNow(); });
        refreshTimer->startTimer (interval);
    }

    runMessageLoopFor (1.0);
    const auto cpuBefore = processCpuSeconds();
    const auto wallBefore = Clock::now();
    runMessageLoopFor (idleSeconds);
    figures.idleCpuPercent = 100.0 * (processCpuSeconds() - cpuBefore) / secondsSince (wallBefore);

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    drainMessages();
    return figures;
}

/** The same over an empty window of the same size: what JUCE's window costs by itself
    (its peer's refresh timer and the event loop), the floor under the editor's idle figure. */
double measureEmptyWindow (int width, int height, double idleSeconds)
{
    juce::Component empty;
    empty.setSize (width, height);
    empty.addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
    empty.setVisible (true);
    runMessageLoopFor (1.0);

    const auto cpuBefore = processCpuSeconds();
    const auto wallBefore = Clock::now();
    runMessageLoopFor (idleSeconds);
    const auto percent = 100.0 * (processCpuSeconds() - cpuBefore) / secondsSince (wallBefore);

    empty.removeFromDesktop();
    drainMessages();
    return percent;
}
/** A song at 120 bpm, moving on with the blocks the audio thread plays. */
struct PlayingSong : juce::AudioPlayHead
{
    std::atomic<double> quarters { 0.0 };

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (quarters.load());
        info.setIsPlaying (true);
        return info;
    }
};

/** The process's processor time, as a percentage of one core, over @p seconds of the message loop
    while an audio thread plays 10 ms blocks in real time: 16 steps synced at 1/16 and 120 bpm, so
    that the step lights change eight times a second. */
double measurePlaying (PedalPluginProcessor& processor, double seconds)
{
    PlayingSong song;
    processor.setPlayHead (&song);
    processor.prepareToPlay (48000.0, 480);
    std::atomic<bool> stop { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 480);
        juce::MidiBuffer midi;
        auto next = Clock::now();
        while (! stop.load())
        {
            block.clear();
            processor.processBlock (block, midi);
            song.quarters = song.quarters.load() + 480.0 * 120.0 / (60.0 * 48000.0);
            next += std::chrono::milliseconds (10);
            std::this_thread::sleep_until (next);
        }
    });

    runMessageLoopFor (1.0);
    const auto cpuBefore = processCpuSeconds();
    const auto wallBefore = Clock::now();
    runMessageLoopFor (seconds);
    const auto percent = 100.0 * (processCpuSeconds() - cpuBefore) / secondsSince (wallBefore);

    stop = true;
    audio.join();
    processor.setPlayHead (nullptr);
    return percent;
}

/** The playing figure with the editor open at @p width, with JUCE's empty window of its size in
    its place, and with no window at all. */
void measureWhilePlaying (PedalPluginProcessor& processor, int width, double seconds)
{
    for (const auto& [id, value] : { std::pair<const char*, float> { "sync", 1.0f }, { "steps", 1.0f }, { "rate", 0.781f } })
        if (auto* parameter = processor.getValueTreeState().getParameter (id))
            parameter->setValueNotifyingHost (value);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setBoundsConstrained (editor->getBounds().withWidth (width));
    editor->addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
    editor->setVisible (true);
    const auto height = editor->getHeight();
    const auto withEditor = measurePlaying (processor, seconds);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    drainMessages();

    juce::Component empty;
    empty.setSize (width, height);
    empty.addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses);
    empty.setVisible (true);
    const auto withEmptyWindow = measurePlaying (processor, seconds);
    empty.removeFromDesktop();
    drainMessages();

    const auto alone = measurePlaying (processor, seconds);
    std::printf ("%4d x %-5d %22.2f %22.2f %18.2f\n", width, height, withEditor, withEmptyWindow, alone);
    std::fflush (stdout);
}
} // namespace

int main (int argc, char* argv[])
{
    double idleSeconds = 20.0;
    std::vector<int> widths { 640, 1280 };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const auto hasValue = i + 1 < argc;

        if (argument == "--seconds" && hasValue)
        {
            idleSeconds = juce::jmax (1.0, juce::String (argv[++i]).getDoubleValue());
        }
        else if (argument == "--widths" && hasValue)
        {
            widths.clear();
            for (const auto& w : juce::StringArray::fromTokens (argv[++i], ",", {}))
                if (w.getIntValue() > 0)
                    widths.push_back (w.getIntValue());
        }
        else
        {
            std::cerr << "usage: ferrolume_editor_bench [--seconds N] [--widths 640,1280]\n";
            return 2;
        }
    }

    if (! reliability::prepareDisplay())
    {
        std::cerr << "ferrolume_editor_bench: no display; run it under xvfb-run\n";
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    PedalPluginProcessor processor (createTessaryDescriptor());

    std::printf ("Editor cost (idle CPU over %.0f s; frame and tick times are medians)\n", idleSeconds);
    std::printf ("%-12s %22s %16s %14s %18s %18s\n", "size", "frame after resize ms", "full frame ms", "idle tick ms",
                 "idle CPU % of core", "empty window %");

    for (const auto width : widths)
    {
        const auto f = measure (processor, width, idleSeconds);
        const auto floor = measureEmptyWindow (f.width, f.height, idleSeconds);
        std::printf ("%4d x %-5d %22.2f %16.2f %14.3f %18.2f %18.2f\n",
                     f.width, f.height, f.frameAfterResizeMs, f.fullFrameMs, f.idleTickMs, f.idleCpuPercent, floor);
        std::fflush (stdout);
    }

    std::printf ("\nWhile 16 synced steps play at 1/16 and 120 bpm (CPU %% of a core over %.0f s, audio thread included)\n", idleSeconds);
    std::printf ("%-12s %22s %22s %18s\n", "size", "editor open %", "empty window %", "no window %");
    for (const auto width : widths)
        measureWhilePlaying (processor, width, idleSeconds);

    return 0;
}
