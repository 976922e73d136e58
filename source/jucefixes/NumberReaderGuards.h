#pragma once

// JUCE's (7.0.5 and 8.0.6) number reader (CharacterFunctions::readDoubleValue) gathers an exponent's digits in an
// int, which overflows past nine digits (a wrong number, or a trap in a checked build), and it reads
// "nan" as a number. Goes when the state tests StateRobustness.LongExponentsReadAsTheNumberTheyMean
// and StateRobustness.ValuesThatAreNotNumbersFromTheHostSaveAsZero pass without it.

#include <juce_audio_processors/juce_audio_processors.h>

/** Makes a parameter tree's values safe for JUCE's number reader: an exponent of five digits or
    more becomes 9999 of the same sign (or 0 after a mantissa of zeros), and a value that is not a
    number becomes 0. Children that name no parameter are left alone. */
void sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters);

/** The text with an exponent of five digits or more bounded as above; other text unchanged. */
juce::String withBoundedExponent (const juce::String& text);
