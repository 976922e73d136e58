#pragma once

// JUCE 7.0.5's AudioProcessorValueTreeState::replaceState resets every parameter that a restored
// tree leaves out to its default (it appends the missing child without a value). Goes when JUCE
// leaves such parameters as they are.

#include "framework/descriptor/PedalDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Appends to a restored tree a child for each of the descriptor's parameters that it does not
    name (except those marked defaultWhenStateLacksIt), holding the parameter's current value, in ascending id order, so that replaceState leaves
    those parameters as they are. */
void keepParametersTheStateLeavesOut (juce::ValueTree& restored, const PedalDescriptor& descriptor,
                                      juce::AudioProcessorValueTreeState& parameters);
