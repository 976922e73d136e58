// Arbitrary bytes as a saved state for the processor. Whatever they hold: no crash, every parameter
// a number inside its range and on its steps, the state the instance then saves restores to the
// same values and saves again to the same bytes, and the audio afterwards is finite.

#include "FuzzInput.h"

#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"
#include "support/ProcessorHelpers.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace
{
void checkLegal (PedalPluginProcessor& processor)
{
    auto& state = processor.getValueTreeState();
    for (const auto& spec : processor.getDescriptor().parameters)
    {
        const auto raw = state.getRawParameterValue (spec.id)->load();
        const auto& range = state.getParameterRange (spec.id);
        FUZZ_CHECK (std::isfinite (raw));
        FUZZ_CHECK (raw >= range.start && raw <= range.end);
        FUZZ_CHECK (raw == range.snapToLegalValue (raw));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Parameters and the value-tree state expect JUCE's message manager. It stays for
    // the life of the process: shutting it down while exiting races the other static objects.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > INT_MAX)
        return -1;

    PedalPluginProcessor processor (createTessaryDescriptor());
    processor.setStateInformation (data, static_cast<int> (size));
    checkLegal (processor);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    PedalPluginProcessor copy (createTessaryDescriptor());
    copy.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    FUZZ_CHECK (rawValues (copy) == rawValues (processor));

    juce::MemoryBlock savedAgain;
    copy.getStateInformation (savedAgain);
    FUZZ_CHECK (savedAgain == saved);

    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (c, i, std::sin (0.1f * static_cast<float> (i + 64 * block + c)));
        processor.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                FUZZ_CHECK (std::isfinite (buffer.getSample (c, i)));
    }

    return 0;
}
