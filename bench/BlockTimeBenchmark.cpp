// The worst block, not the average: the product processor at 48 kHz, stereo, in blocks of 16, 32, 64
// and 512 samples, through every scenario of tests/support/BlockScenarios.h (settings held, or
// changed before every block as a host does). Every block is timed on its own, in the thread's own
// CPU time (time the machine gives to other threads meanwhile does not count) and in wall time
// beside it; the table gives the median, the 99th and 99.9th percentiles and the maximum, in
// microseconds and as a share of the block's real-time budget. The settings changes are made
// between blocks, outside the timed span, as a host makes them on its own side; what they cost
// the processor shows in the block that follows.
//
//     ferrolume_block_bench [--blocks N] [--warm-up N] [--runs N] [--times FILE]
//     ferrolume_block_bench --picture OUT.png BEFORE AFTER
//
// Every row is run several times (--runs, 5), from a new processor each time. Every run does the
// same work block for block, so each block's least time over the runs is what the block itself
// costs, without what other processes on a busy machine cost the thread (cache refills,
// interrupts); the table gives both. --times writes the thread CPU time of every timed block of
// the first run (microseconds, one a line) of the Analytical pattern change at 32 samples; --picture draws two such files as the share of blocks
// that take at least a given time.

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "support/BlockScenarios.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSizes[] = { 16, 32, 64, 512 };
constexpr int pictureBlockSize = 32;
const char* const pictureScenario = "Pattern every block, Analytical, 16 steps";

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}

double wallSeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Distribution
{
    double median, p99, p999, max;
};

/** Percentiles by rank (the value below which the given share of the blocks lies). */
Distribution summarise (std::vector<double> microseconds)
{
    std::sort (microseconds.begin(), microseconds.end());
    const auto at = [&microseconds] (double share) {
        const auto rank = static_cast<size_t> (std::ceil (share * static_cast<double> (microseconds.size()))) - 1;
        return microseconds[std::min (rank, microseconds.size() - 1)];
    };
    return { at (0.5), at (0.99), at (0.999), microseconds.back() };
}

struct Run
{
    std::vector<double> cpu, wall; // microseconds per timed block
};

Run measure (const blockScenarios::Scenario& scenario, int blockSize, int warmUpBlocks, int timedBlocks)
{
    PedalPluginProcessor processor (createTessaryDescriptor());
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    scenario.setUp (processor);

    // A second of noise, cycled through; copied in before each block, outside the timed span.
    const int inputLength = static_cast<int> (sampleRate) / blockSize * blockSize;
    juce::AudioBuffer<float> input (2, inputLength);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < inputLength; ++i)
            input.setSample (c, i, random.nextFloat() - 0.5f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Run run;
    run.cpu.reserve (static_cast<size_t> (timedBlocks));
    run.wall.reserve (static_cast<size_t> (timedBlocks));

    for (int block = 0; block < warmUpBlocks + timedBlocks; ++block)
    {
        scenario.beforeBlock (processor, block);
        const auto offset = (block * blockSize) % inputLength;
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input, c, offset, blockSize);

        const auto wallStart = wallSeconds();
        const auto cpuStart = threadSeconds();
        processor.processBlock (buffer, midi);
        const auto cpuEnd = threadSeconds();
        const auto wallEnd = wallSeconds();

        if (block >= warmUpBlocks)
        {
            run.cpu.push_back (1.0e6 * (cpuEnd - cpuStart));
            run.wall.push_back (1.0e6 * (wallEnd - wallStart));
        }
    }

    return run;
}

/** What the two clock readings cost by themselves: an empty span, timed as a block is. */
double timerCostMicroseconds()
{
    std::vector<double> spans;
    for (int i = 0; i < 10000; ++i)
    {
        const auto start = threadSeconds();
        const auto end = threadSeconds();
        spans.push_back (1.0e6 * (end - start));
    }
    return summarise (spans).median;
}

std::vector<double> readTimes (const char* path)
{
    std::vector<double> times;
    std::ifstream in (path);
    for (double t; in >> t;)
        times.push_back (t);
    return times;
}

/** The share of blocks that take at least t, over t, both on logarithmic axes: the tail of each
    run is its right-hand end. */
bool drawPicture (const char* outputPath, const char* beforePath, const char* afterPath)
{
    const auto before = readTimes (beforePath), after = readTimes (afterPath);
    if (before.empty() || after.empty())
    {
        std::fprintf (stderr, "no block times in %s or %s\n", beforePath, afterPath);
        return false;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const int width = 960, height = 540, left = 80, right = 30, top = 50, bottom = 60;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);

    const double minTime = 0.1, maxTime = 1000.0; // microseconds
    const double minShare = 1.0e-5;
    const juce::Rectangle<float> plot (static_cast<float> (left), static_cast<float> (top), static_cast<float> (width - left - right),
                                       static_cast<float> (height - top - bottom));
    const auto xOf = [&] (double t) {
        const auto clamped = std::clamp (t, minTime, maxTime);
        return plot.getX() + plot.getWidth() * static_cast<float> (std::log10 (clamped / minTime) / std::log10 (maxTime / minTime));
    };
    const auto yOf = [&] (double share) {
        return plot.getY() + plot.getHeight() * static_cast<float> (std::log10 (std::max (share, minShare)) / std::log10 (minShare));
    };

    g.setFont (13.0f);
    for (double t = minTime; t <= maxTime * 1.01; t *= 10.0)
    {
        g.setColour (juce::Colours::lightgrey);
        g.drawVerticalLine (static_cast<int> (xOf (t)), plot.getY(), plot.getBottom());
        g.setColour (juce::Colours::black);
        g.drawText (juce::String (t, t < 1.0 ? 1 : 0) + " us", static_cast<int> (xOf (t)) - 40, static_cast<int> (plot.getBottom()) + 4, 80, 18,
                    juce::Justification::centred);
    }
    for (double share = 1.0; share >= minShare * 0.99; share /= 10.0)
    {
        g.setColour (juce::Colours::lightgrey);
        g.drawHorizontalLine (static_cast<int> (yOf (share)), plot.getX(), plot.getRight());
        g.setColour (juce::Colours::black);
        g.drawText (juce::String (share * 100.0, share < 0.01 ? 3 : 0) + " %", 4, static_cast<int> (yOf (share)) - 9, left - 10, 18,
                    juce::Justification::centredRight);
    }

    // The real-time budget of a 32-sample block at 48 kHz, and 2 % of it.
    const auto budget = 1.0e6 * pictureBlockSize / sampleRate;
    for (const auto [t, label] : { std::pair { budget, "budget" }, std::pair { 0.02 * budget, "2 % of budget" } })
    {
        g.setColour (juce::Colours::darkred);
        g.drawVerticalLine (static_cast<int> (xOf (t)), plot.getY(), plot.getBottom());
        g.drawText (label, static_cast<int> (xOf (t)) + 4, static_cast<int> (plot.getY()) + 4, 120, 18, juce::Justification::centredLeft);
    }

    const auto drawRun = [&] (std::vector<double> times, juce::Colour colour, const juce::String& name, int row) {
        std::sort (times.begin(), times.end());
        juce::Path curve;
        const auto n = static_cast<double> (times.size());
        for (size_t i = 0; i < times.size(); ++i)
        {
            const auto share = (n - static_cast<double> (i)) / n; // blocks at least this slow
            const juce::Point<float> point (xOf (times[i]), yOf (share));
            i == 0 ? curve.startNewSubPath (point) : curve.lineTo (point);
        }
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (2.0f));
        g.drawText (name + ": median " + juce::String (summarise (times).median, 2) + " us, max " + juce::String (summarise (times).max, 1) + " us",
                    left + row * (width - left) / 2, height - bottom + 28, (width - left) / 2, 18, juce::Justification::centredLeft);
    };

    g.setColour (juce::Colours::black);
    g.setFont (16.0f);
    g.drawText ("Blocks of 32 samples at 48 kHz, the Pattern index changing every block (Analytical, 16 steps): share of blocks taking at least this thread CPU time",
                10, 8, width - 20, 36, juce::Justification::centredLeft, true);
    g.setFont (13.0f);

    drawRun (before, juce::Colours::orangered, "Before", 0);
    drawRun (after, juce::Colours::royalblue, "After", 1);
    g.setColour (juce::Colours::black);
    g.drawRect (plot);

    juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (outputPath));
    output.deleteFile();
    juce::FileOutputStream stream (output);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    int timedBlocks = 30000, warmUpBlocks = 2000, repetitions = 5;
    const char* timesPath = nullptr;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--picture" && i + 3 < argc)
            return drawPicture (argv[i + 1], argv[i + 2], argv[i + 3]) ? 0 : 1;
        if (argument == "--blocks" && i + 1 < argc)
            timedBlocks = std::max (1, std::atoi (argv[++i]));
        else if (argument == "--warm-up" && i + 1 < argc)
            warmUpBlocks = std::max (0, std::atoi (argv[++i]));
        else if (argument == "--runs" && i + 1 < argc)
            repetitions = std::max (1, std::atoi (argv[++i]));
        else if (argument == "--times" && i + 1 < argc)
            timesPath = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: %s [--blocks N] [--warm-up N] [--runs N] [--times FILE] | --picture OUT.png BEFORE AFTER\n", argv[0]);
            return 2;
        }
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    std::printf ("Block times at 48 kHz, stereo: %d runs of %d timed blocks per row, each after %d warm-up blocks.\n"
                 "CPU: the thread's CPU time, over all runs; wall: wall time beside it. Block-wise least: each block's\n"
                 "least CPU time over the runs (every run does the same work block for block, so this leaves out what\n"
                 "other processes cost the thread: cache refills, interrupts). Two clock readings alone: %.3f us.\n\n",
                 repetitions, timedBlocks, warmUpBlocks, timerCostMicroseconds());
    std::printf ("| Scenario | Block | CPU median, us | CPU p99 | CPU p99.9 | CPU max | Max, %% of budget | Block-wise least: median | "
                 "p99.9 | max | max, %% of budget | Wall median | Wall max |\n");
    std::printf ("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |\n");

    struct Worst
    {
        double defaultsMedian = 0.0, max = 0.0;
        const char* name = "";
    } raw32, least32;

    for (const auto& scenario : blockScenarios::all())
    {
        for (const auto blockSize : blockSizes)
        {
            std::vector<double> cpu, wall, least;
            for (int r = 0; r < repetitions; ++r)
            {
                const auto run = measure (scenario, blockSize, warmUpBlocks, timedBlocks);
                cpu.insert (cpu.end(), run.cpu.begin(), run.cpu.end());
                wall.insert (wall.end(), run.wall.begin(), run.wall.end());
                if (r == 0)
                    least = run.cpu;
                for (size_t b = 0; b < least.size(); ++b)
                    least[b] = std::min (least[b], run.cpu[b]);

                if (r == 0 && timesPath != nullptr && blockSize == pictureBlockSize && std::string (scenario.name) == pictureScenario)
                {
                    std::ofstream out (timesPath);
                    for (const auto t : run.cpu)
                        out << t << '\n';
                }
            }

            const auto c = summarise (cpu), w = summarise (wall), l = summarise (least);
            const auto budget = 1.0e6 * blockSize / sampleRate;
            std::printf ("| %s | %d | %.2f | %.2f | %.2f | %.1f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.1f |\n", scenario.name, blockSize,
                         c.median, c.p99, c.p999, c.max, 100.0 * c.max / budget, l.median, l.p999, l.max, 100.0 * l.max / budget, w.median, w.max);
            std::fflush (stdout);

            if (blockSize == 32)
            {
                for (auto [worst, d] : { std::pair { &raw32, c }, std::pair { &least32, l } })
                {
                    if (std::string (scenario.name) == "Defaults, steady")
                        worst->defaultsMedian = d.median;
                    if (d.max > worst->max)
                    {
                        worst->max = d.max;
                        worst->name = scenario.name;
                    }
                }
            }
        }
    }

    const auto budget32 = 1.0e6 * 32 / sampleRate;
    for (const auto& [label, worst] : { std::pair { "CPU time", raw32 }, std::pair { "block-wise least CPU time", least32 } })
        std::printf ("\nAt 32 samples, %s: the slowest block of any scenario (%s) took %.2f us, %.2f times the defaults' median "
                     "block (%.2f us) and %.2f %% of the block's budget (%.1f us).",
                     label, worst.name, worst.max, worst.max / worst.defaultsMedian, worst.defaultsMedian, 100.0 * worst.max / budget32, budget32);
    std::printf ("\n");
    return 0;
}
