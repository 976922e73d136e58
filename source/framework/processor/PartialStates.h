#pragma once

// A state that names only some parameters changes only those: the others keep their values, except
// parameters newer than the state, which take their defaults. The pedal's own policy for partial
// states (JUCE's replaceState would reset every parameter a tree leaves out to its default).

#include "framework/descriptor/PedalDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Appends to a restored tree a child for each of the descriptor's parameters that it does not
    name (except those marked defaultWhenStateLacksIt), holding the parameter's current value, in
    ascending id order, so that replaceState leaves those parameters as they are. */
void keepParametersTheStateLeavesOut (juce::ValueTree& restored, const PedalDescriptor& descriptor,
                                      juce::AudioProcessorValueTreeState& parameters);
