// Cost of the engine per stereo frame at 48 kHz, and the real-time factor: seconds of audio
// processed per second of CPU.

#include "pedals/tessary/TessaryDSP.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;

struct Scenario
{
    float steps, rate, depth, pattern, mix, mode;
};

// Raw parameter values: steps choice, rate, depth, pattern, mix, mode.
constexpr Scenario defaults { 2.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f };
constexpr Scenario worstCase { 4.0f, 1.0f, 1.0f, 0.5f, 0.5f, 2.0f };
constexpr Scenario oneStep { 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f };
constexpr Scenario binary { 2.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f };

void runEngine (benchmark::State& state, Scenario scenario, int blockSize)
{
    TessaryDSP dsp;
    dsp.prepare (sampleRate);
    const float values[] = { scenario.steps, scenario.rate, scenario.depth, scenario.pattern, scenario.mix, scenario.mode, 1.0f };

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    for (auto _ : state)
    {
        for (int i = 0; i < 7; ++i)
            dsp.setParameter (i, values[i]);
        dsp.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_CAPTURE (runEngine, defaults_512, defaults, 512)->MinTime (1.0);
BENCHMARK_CAPTURE (runEngine, worst_difference16_512, worstCase, 512)->MinTime (1.0);
BENCHMARK_CAPTURE (runEngine, one_step_oscillator_512, oneStep, 512)->MinTime (1.0);
BENCHMARK_CAPTURE (runEngine, binary_512, binary, 512)->MinTime (1.0);
BENCHMARK_CAPTURE (runEngine, defaults_64, defaults, 64)->MinTime (1.0);

BENCHMARK_MAIN();
