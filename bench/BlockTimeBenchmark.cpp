// The worst block, not the average: the product processor at 48 kHz, stereo, in blocks of 16, 32, 64
// and 512 samples, through every scenario of tests/support/BlockScenarios.h (settings held, or
// changed before every block as a host does). Every block is timed on its own, in the thread's own
// CPU time (time the machine gives to other threads meanwhile does not count) and in wall time
// beside it; the table gives the median, the 99th and 99.9th percentiles and the maximum, in
// microseconds and as a share of the block's real-time budget. The settings changes are made
// between blocks, outside the timed span, as a host makes them on its own side; what they cost
// the processor shows in the block that follows.
//
// Every row is run several times (--runs, 5), from a new processor each time. Every run does the
// same work block for block, so each block's least time over the runs is what the block itself
// costs, without what other processes on a busy machine cost the thread (cache refills,
// interrupts); the table gives both.
//
//     ferrolume_block_bench [--blocks N] [--warm-up N] [--runs N] [--only TEXT] [--list-slowest N]
//                           [--times FILE]
//     ferrolume_block_bench --picture OUT.png BEFORE AFTER
//
// --only measures the scenarios whose name holds TEXT; --list-slowest lists each row's slowest
// blocks. --times writes, for every timed block of the Analytical pattern change at 32 samples, its
// thread CPU time in the first run and its least over the runs (microseconds, a block a line);
// --picture draws two such files (before and after a change) as the share of blocks that take at
// least a given time.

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

/** The two columns of a --times file: the first run's times and the block-wise least. */
std::pair<std::vector<double>, std::vector<double>> readTimes (const char* path)
{
    std::pair<std::vector<double>, std::vector<double>> times;
    std::ifstream in (path);
    for (double first, least; in >> first >> least;)
    {
        times.first.push_back (first);
        times.second.push_back (least);
    }
    return times;
}

/** The share of blocks that take at least t, over t, both on logarithmic axes: the tail of each
    run is its right-hand end. Each file gives two curves: one run as measured, and each block's
    least time over the runs. */
bool drawPicture (const char* outputPath, const char* beforePath, const char* afterPath)
{
    const auto before = readTimes (beforePath), after = readTimes (afterPath);
    if (before.first.empty() || after.first.empty())
    {
        std::fprintf (stderr, "no block times in %s or %s\n", beforePath, afterPath);
        return false;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const int width = 960, height = 600, left = 80, right = 30, top = 60, bottom = 90;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);

    const double minTime = 1.0, maxTime = 10000.0; // microseconds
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
        g.drawText (juce::String (juce::roundToInt (t)) + " us", static_cast<int> (xOf (t)) - 40, static_cast<int> (plot.getBottom()) + 4, 80, 18,
                    juce::Justification::centred);
    }
    for (int decade = 0; decade <= 5; ++decade)
    {
        const auto share = std::pow (10.0, -decade);
        g.setColour (juce::Colours::lightgrey);
        g.drawHorizontalLine (static_cast<int> (yOf (share)), plot.getX(), plot.getRight());
        g.setColour (juce::Colours::black);
        g.drawText (juce::String (share * 100.0, std::max (0, decade - 2)) + " %", 4, static_cast<int> (yOf (share)) - 9, left - 10, 18,
                    juce::Justification::centredRight);
    }

    // The real-time budget of a block, and 2 % of it.
    const auto budget = 1.0e6 * pictureBlockSize / sampleRate;
    for (const auto& [t, label] : { std::pair { budget, "budget" }, std::pair { 0.02 * budget, "2 % of budget" } })
    {
        g.setColour (juce::Colours::darkred);
        g.drawVerticalLine (static_cast<int> (xOf (t)), plot.getY(), plot.getBottom());
        g.drawText (label, static_cast<int> (xOf (t)) + 4, static_cast<int> (plot.getY()) + 4, 120, 18, juce::Justification::centredLeft);
    }

    int row = 0;
    const auto drawCurve = [&] (std::vector<double> times, juce::Colour colour, float thickness, const juce::String& name) {
        std::sort (times.begin(), times.end());
        juce::Path curve;
        const auto n = static_cast<double> (times.size());
        for (size_t i = 0; i < times.size(); ++i)
        {
            const auto share = (n - static_cast<double> (i)) / n; // the blocks at least this slow
            const juce::Point<float> point (xOf (times[i]), yOf (share));
            i == 0 ? curve.startNewSubPath (point) : curve.lineTo (point);
        }
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (thickness));

        const auto d = summarise (times);
        const auto x = left + (row % 2) * (width - left) / 2, y = height - bottom + 30 + (row / 2) * 20;
        g.fillRect (x, y + 8, 24, static_cast<int> (thickness));
        g.drawText (name + ": median " + juce::String (d.median, 2) + " us, max " + juce::String (d.max, 1) + " us", x + 30, y, (width - left) / 2 - 30, 18,
                    juce::Justification::centredLeft);
        ++row;
    };

    g.setColour (juce::Colours::black);
    g.setFont (16.0f);
    g.drawText ("Blocks of 32 samples at 48 kHz, the Pattern index changing every block (Analytical, 16 steps):", 10, 6, width - 20, 20,
                juce::Justification::centredLeft);
    g.drawText ("the share of blocks that take at least a given thread CPU time, before and after", 10, 28, width - 20, 20,
                juce::Justification::centredLeft);
    g.setFont (13.0f);

    drawCurve (before.first, juce::Colours::orangered.withAlpha (0.6f), 1.5f, "Before, one run");
    drawCurve (after.first, juce::Colours::royalblue.withAlpha (0.6f), 1.5f, "After, one run");
    drawCurve (before.second, juce::Colours::orangered, 3.0f, "Before, block-wise least");
    drawCurve (after.second, juce::Colours::royalblue, 3.0f, "After, block-wise least");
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
    const char* only = nullptr;
    int worstToList = 0;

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
        else if (argument == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (argument == "--list-slowest" && i + 1 < argc)
            worstToList = std::max (0, std::atoi (argv[++i]));
        else if (argument == "--times" && i + 1 < argc)
            timesPath = argv[++i];
        else
        {
            std::fprintf (stderr, "usage: %s [--blocks N] [--warm-up N] [--runs N] [--times FILE] [--only TEXT] [--list-slowest N] | --picture OUT.png BEFORE AFTER\n", argv[0]);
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
        if (only != nullptr && std::string (scenario.name).find (only) == std::string::npos)
            continue;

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
            }

            if (timesPath != nullptr && blockSize == pictureBlockSize && std::string (scenario.name) == pictureScenario)
            {
                std::ofstream out (timesPath);
                for (size_t b = 0; b < least.size(); ++b)
                    out << cpu[b] << ' ' << least[b] << '\n';
            }

            const auto c = summarise (cpu), w = summarise (wall), l = summarise (least);
            const auto budget = 1.0e6 * blockSize / sampleRate;
            std::printf ("| %s | %d | %.2f | %.2f | %.2f | %.1f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.1f |\n", scenario.name, blockSize,
                         c.median, c.p99, c.p999, c.max, 100.0 * c.max / budget, l.median, l.p999, l.max, 100.0 * l.max / budget, w.median, w.max);
            std::fflush (stdout);

            std::vector<size_t> slowest (least.size());
            for (size_t b = 0; b < slowest.size(); ++b)
                slowest[b] = b;
            std::sort (slowest.begin(), slowest.end(), [&least] (size_t a, size_t b) { return least[a] > least[b]; });
            for (size_t i = 0; i < std::min (slowest.size(), static_cast<size_t> (worstToList)); ++i)
                std::printf ("    block %zu (after the warm-up): %.2f us\n", slowest[i], least[slowest[i]]);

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
