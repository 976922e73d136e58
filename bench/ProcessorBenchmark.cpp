// Denormal input costs nothing extra: the product processor at 48 kHz, stereo, 512-sample blocks,
// fed ordinary noise, noise made of denormal numbers, and a decaying tail that leaves the delay
// lines and the phaser states full of ever smaller numbers. For comparison, the engine on its own
// without the processor's flush-to-zero, fed the same inputs: what the flush saves. And the
// processor of a pedal without the step lights beside the product's: what handing the editor the
// steps once per block costs.

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "pedals/tessary/TessaryParameters.h"

#include <benchmark/benchmark.h>

#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

enum class Input
{
    noise,     // uniform noise at half scale
    denormals, // uniform noise scaled into the denormal range
    decay,     // an impulse every second, silence in between: the state decays towards zero
};

juce::AudioBuffer<float> makeInput (Input kind, int block)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (static_cast<juce::int64> (block) + 1);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const auto noise = 2.0f * random.nextFloat() - 1.0f;
            const auto impulse = block % static_cast<int> (sampleRate / blockSize) == 0 && i == 0;
            buffer.setSample (c, i, kind == Input::noise ? 0.5f * noise : kind == Input::denormals ? noise * 1000.0f * std::numeric_limits<float>::denorm_min()
                                                                                                   : (impulse ? 1.0f : 0.0f));
        }
    return buffer;
}

/** Two seconds of input blocks, made before timing. */
std::vector<juce::AudioBuffer<float>> makeInputs (Input kind)
{
    std::vector<juce::AudioBuffer<float>> blocks;
    for (int block = 0; block < static_cast<int> (2.0 * sampleRate / blockSize); ++block)
        blocks.push_back (makeInput (kind, block));
    return blocks;
}

void count (benchmark::State& state)
{
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
}

void processor (benchmark::State& state, Input kind, bool effectOn, bool stepLights = true)
{
    auto descriptor = createTessaryDescriptor();
    if (! stepLights)
        descriptor.stepDisplays.clear();
    PedalPluginProcessor pedal (descriptor);
    pedal.prepareToPlay (sampleRate, blockSize);
    auto* active = pedal.getValueTreeState().getParameter ("active");
    active->setValueNotifyingHost (effectOn ? 1.0f : 0.0f);

    const auto inputs = makeInputs (kind);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;

    for (auto _ : state)
    {
        buffer.makeCopyOf (inputs[next], true);
        next = (next + 1) % inputs.size();
        pedal.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    count (state);
}

/** The engine alone, with the floating-point unit as the caller left it: no flush to zero. */
void engineWithoutFlush (benchmark::State& state, Input kind)
{
    TessaryDSP dsp;
    dsp.prepare (sampleRate);
    const TessarySettings defaults;
    const auto inputs = makeInputs (kind);
    juce::AudioBuffer<float> buffer (2, blockSize);
    size_t next = 0;

    for (auto _ : state)
    {
        defaults.applyTo (dsp);
        buffer.makeCopyOf (inputs[next], true);
        next = (next + 1) % inputs.size();
        dsp.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    count (state);
}
} // namespace

BENCHMARK_CAPTURE (processor, noise_512, Input::noise, true)->MinTime (1.0);
BENCHMARK_CAPTURE (processor, denormal_input_512, Input::denormals, true)->MinTime (1.0);
BENCHMARK_CAPTURE (processor, decaying_tail_512, Input::decay, true)->MinTime (1.0);
BENCHMARK_CAPTURE (processor, footswitch_off_512, Input::noise, false)->MinTime (1.0);
BENCHMARK_CAPTURE (processor, noise_512_without_step_lights, Input::noise, true, false)->MinTime (1.0);
BENCHMARK_CAPTURE (engineWithoutFlush, noise_512, Input::noise)->MinTime (1.0);
BENCHMARK_CAPTURE (engineWithoutFlush, denormal_input_512, Input::denormals)->MinTime (1.0);
BENCHMARK_CAPTURE (engineWithoutFlush, decaying_tail_512, Input::decay)->MinTime (1.0);

BENCHMARK_MAIN();
