// Arbitrary bytes as the state a host hands the built Ferrolume.vst3: the component's setState and
// then the controller's setComponentState, as hosts restore a project. The module is loaded as a
// host loads it (dlopen of the bundle built alongside, instrumented like this binary), so the
// bytes meet the adapter's own state handling before the processor's. Whatever they hold: no
// crash, every parameter the controller reports a number from 0 to 1, the state the instance then
// saves restores to the same values and the same bytes, and the audio afterwards is finite.

#include "FuzzInput.h"

#include "host/Vst3Host.h"

#include <cmath>
#include <cstdint>
#include <memory>

using namespace reliability::vst3;

namespace
{
void checkParameters (const PluginInstance& plugin, std::vector<double>* values = nullptr)
{
    const auto current = plugin.parameterValues();
    FUZZ_CHECK (current.size() == 9);
    for (const auto v : current)
        FUZZ_CHECK (std::isfinite (v) && v >= 0.0 && v <= 1.0);
    if (values != nullptr)
        *values = current;
}
} // namespace

namespace
{
/** One instance for the whole run: creating one per input would cost most of the time. Every input
    starts from the state a fresh instance saves, and processing starts from a fresh prepare, so an
    input behaves the same whatever ran before it. */
struct Session
{
    PluginInstance plugin;
    std::vector<char> freshState = plugin.saveState();
};

Session& session()
{
    static Session instance;
    return instance;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FUZZ_CHECK (productModule().isLoaded());
    FUZZ_CHECK (session().plugin.isComplete());
    FUZZ_CHECK (! session().freshState.empty());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return -1;

    auto& plugin = session().plugin;
    FUZZ_CHECK (plugin.restoreState (session().freshState) == kResultTrue);

    plugin.restoreState (data, size);
    checkParameters (plugin);

    const auto saved = plugin.saveState();
    std::vector<double> values;
    checkParameters (plugin, &values);

    FUZZ_CHECK (plugin.restoreState (saved) == kResultTrue);
    FUZZ_CHECK (plugin.saveState() == saved);
    std::vector<double> restoredValues;
    checkParameters (plugin, &restoredValues);
    FUZZ_CHECK (restoredValues == values);

    FUZZ_CHECK (plugin.setup (44100.0, 64) == kResultOk);
    FUZZ_CHECK (plugin.setActive (true) == kResultOk);
    juce::AudioBuffer<float> input (2, 64), output (2, 64);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            input.setSample (c, i, std::sin (0.05f * static_cast<float> (i + c)));
    FUZZ_CHECK (plugin.process (input, output, 64) == kResultTrue);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            FUZZ_CHECK (std::isfinite (output.getSample (c, i)));
    plugin.setActive (false);

    return 0;
}
