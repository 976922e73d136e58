#include "framework/processor/PedalPluginProcessor.h"
#include "pedals/tessary/TessaryDescriptor.h"

// The plug-in client's entry point: one new processor per plug-in instance, each built from a
// freshly made descriptor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PedalPluginProcessor (createTessaryDescriptor());
}
