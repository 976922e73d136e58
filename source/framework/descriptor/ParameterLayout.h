#pragma once

#include "framework/descriptor/PedalDescriptor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** One host parameter per ParameterSpec, in list order: a choice parameter when the entry has
    choices, else on/off when isBool, else continuous 0..1 in steps of 0.001. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (const PedalDescriptor& descriptor);
