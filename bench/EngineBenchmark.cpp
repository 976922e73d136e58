// Cost of the engine per stereo frame at 48 kHz, and the real-time factor (seconds of audio
// processed per second of CPU), for the shipped engine and for the yardstick beside it in the same
// run: the plain sample-by-sample form on the C library's elementary functions, as the engine was
// first written. Their ratio holds still while the machine's speed swings.

#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryParameters.h"
#include "support/LibraryFunctions.h"
#include "support/PlainTessaryDSP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

using Scenario = TessarySettings;
using P = TessaryParameter;

const Scenario defaults;
const Scenario worstCase = Scenario().with ({ { P::steps, 4.0f }, { P::rate, 1.0f }, { P::depth, 1.0f }, { P::mode, 2.0f } }); // "Difference", 16 steps
const Scenario oneStep = Scenario().with (P::steps, 0.0f);
const Scenario binary = Scenario().with (P::mode, 0.0f);

/** The engine's cost per stereo frame, and how many times faster than real time it runs. */
void reportFrameCost (benchmark::State& state, int blockSize)
{
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

juce::AudioBuffer<float> noise (int blockSize, bool denormal)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, (denormal ? 1.0e-39f : 0.5f) * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

void runEngine (benchmark::State& state, TessaryVoiceBase&& dsp, Scenario scenario, int blockSize, bool denormalInput = false)
{
    dsp.prepare (sampleRate);
    const auto input = noise (blockSize, denormalInput);
    auto buffer = input;

    // As in the plug-in, denormals are flushed while the engine runs.
    const juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        scenario.applyTo (dsp);
        if (denormalInput)
            buffer.makeCopyOf (input, true);
        dsp.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportFrameCost (state, blockSize);
}

/** The engine at @p scenario with Sync on, following a play head that plays on at 120 bpm as a
    host's does, block by block: the synced clock's cost beside the free one's. */
void optimisedSynced (benchmark::State& state, Scenario scenario, int blockSize)
{
    TessaryDSP dsp;
    dsp.prepare (sampleRate);
    const auto input = noise (blockSize, false);
    auto buffer = input;
    const juce::ScopedNoDenormals noDenormals;
    scenario.sync = 1.0f;

    constexpr double tempo = 120.0;
    double position = 0.0;

    for (auto _ : state)
    {
        scenario.applyTo (dsp);
        dsp.setTransport ({ true, tempo, true, position, true });
        position += blockSize * tempo / (60.0 * sampleRate);
        dsp.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportFrameCost (state, blockSize);
}

void optimised (benchmark::State& state, Scenario scenario, int blockSize, bool denormalInput = false)
{
    runEngine (state, TessaryDSP(), scenario, blockSize, denormalInput);
}

/** The engine on a narrower instruction set than this machine's widest, as on an older processor. */
void optimisedOn (benchmark::State& state, TessaryDSP::InstructionSet set, Scenario scenario, int blockSize)
{
    TessaryDSP engine;
    if (! engine.useInstructionSet (set))
    {
        state.SkipWithError ("instruction set not supported here");
        return;
    }
    runEngine (state, std::move (engine), scenario, blockSize);
}

void plain (benchmark::State& state, Scenario scenario, int blockSize)
{
    runEngine (state, PlainTessaryDSP (libraryFunctions), scenario, blockSize);
}

#define ENGINE_SCENARIO(name, scenario, blockSize)                        \
 BENCHMARK_CAPTURE (optimised, name, scenario, blockSize)->MinTime (1.0); \
 BENCHMARK_CAPTURE (plain, name, scenario, blockSize)->MinTime (1.0);

ENGINE_SCENARIO (defaults_512, defaults, 512)
ENGINE_SCENARIO (worst_difference16_512, worstCase, 512)
ENGINE_SCENARIO (one_step_oscillator_512, oneStep, 512)
ENGINE_SCENARIO (binary_512, binary, 512)
ENGINE_SCENARIO (defaults_64, defaults, 64)
BENCHMARK_CAPTURE (optimised, defaults_512_denormal_input, defaults, 512, true)->MinTime (1.0);
BENCHMARK_CAPTURE (optimisedSynced, defaults_512_synced, defaults, 512)->MinTime (1.0);
BENCHMARK_CAPTURE (optimisedSynced, one_step_oscillator_512_synced, oneStep, 512)->MinTime (1.0);
BENCHMARK_CAPTURE (optimisedOn, defaults_512_avx2, TessaryDSP::InstructionSet::avx2, defaults, 512)->MinTime (1.0);
BENCHMARK_CAPTURE (optimisedOn, defaults_512_baseline, TessaryDSP::InstructionSet::baseline, defaults, 512)->MinTime (1.0);
/** Whether a run did not measure (an instruction set this processor lacks): Google Benchmark 1.8
    renamed the run's error_occurred to skipped. */
template <typename Run, typename = void>
struct HasSkipped : std::false_type
{
};

template <typename Run>
struct HasSkipped<Run, std::void_t<decltype (std::declval<const Run&>().skipped)>> : std::true_type
{
};

template <typename Run>
bool wasSkipped (const Run& run)
{
    if constexpr (HasSkipped<Run>::value)
        return run.skipped != decltype (run.skipped) {};
    else
        return run.error_occurred;
}

/** Prints what Google Benchmark prints, then a side-by-side table of the engine and the yardstick
    per scenario. */
class SideBySideReporter : public benchmark::ConsoleReporter
{
public:
    SideBySideReporter() : benchmark::ConsoleReporter (OO_Tabular) {}

    void ReportRuns (const std::vector<Run>& runs) override
    {
        benchmark::ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            // With repetitions, the table takes the median.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;

            const auto name = run.run_name.function_name + "/" + run.run_name.args;
            const auto slash = name.find ('/');
            const auto scenario = name.substr (slash + 1, name.find ('/', slash + 1) - slash - 1);
            const auto nsPerFrame = run.GetAdjustedCPUTime() / static_cast<double> (blockSizeOf (scenario));
            if (wasSkipped (run))
                continue;
            (name.rfind ("optimised", 0) == 0 ? optimised : plain)[scenario] = nsPerFrame;
            if (std::find (order.begin(), order.end(), scenario) == order.end())
                order.push_back (scenario);
        }
    }

    void Finalize() override
    {
        benchmark::ConsoleReporter::Finalize();
        std::printf ("\n%-32s %14s %14s %10s %14s\n", "scenario (48 kHz stereo)", "ns/frame", "yardstick ns", "speed-up", "real-time x");
        for (const auto& scenario : order)
        {
            const auto fast = optimised.count (scenario) ? optimised[scenario] : 0.0;
            const auto slow = plain.count (scenario) ? plain[scenario] : 0.0;
            std::printf ("%-32s %14.1f %14s %10s %14.0f\n", scenario.c_str(), fast,
                         slow > 0.0 ? std::to_string (static_cast<int> (slow + 0.5)).c_str() : "-",
                         slow > 0.0 ? (std::to_string (slow / fast).substr (0, 4) + "x").c_str() : "-",
                         1.0e9 / (fast * sampleRate));
        }

        // The synced clock beside the free one, at the same settings.
        for (const auto& [free, synced] : { std::pair<std::string, std::string> { "defaults_512", "defaults_512_synced" },
                                            { "one_step_oscillator_512", "one_step_oscillator_512_synced" } })
            if (optimised.count (free) != 0 && optimised.count (synced) != 0)
                std::printf ("%s: the synced clock costs %+.1f %% beside the free one\n", free.c_str(),
                             100.0 * (optimised[synced] / optimised[free] - 1.0));
    }

private:
    static int blockSizeOf (const std::string& scenario)
    {
        return scenario.find ("_64") != std::string::npos ? 64 : 512;
    }

    std::map<std::string, double> optimised, plain;
    std::vector<std::string> order;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
