#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Ferrolume as a host holds it: either the processor built into this program, or a VST3 bundle
    loaded through JUCE's VST3 hosting. Returns null and sets @p problem on failure. */
std::unique_ptr<juce::AudioProcessor> loadFerrolume (bool internal, const juce::File& bundle,
                                                     double sampleRate, int blockSize, juce::String& problem);

/** The bundle used when none is named: the one installed beside this program (a package's), else
    the one built with it, else the user's copy. */
juce::File defaultBundle();
