#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Ferrolume as a host holds it: either the processor built into this program, or a VST3 bundle
    loaded through JUCE's VST3 hosting. Returns null and sets @p problem on failure. */
std::unique_ptr<juce::AudioProcessor> loadFerrolume (bool internal, const juce::File& bundle,
                                                     double sampleRate, int blockSize, juce::String& problem);

/** The bundle a renderer at @p program loads when no --plugin names one: the one installed with
    it. `cmake --install` puts both under one prefix: under the home folder (the renderer in
    ~/.local/bin) the plug-in is ~/.vst3/Ferrolume.vst3, under any other prefix (PREFIX/bin) it is
    PREFIX/lib/vst3/Ferrolume.vst3. A renderer in no bin folder is the build tree's, which loads
    the bundle built beside it, @p builtBundleFromProgram (relative to the renderer's folder).
    @p home is the home folder with its links resolved, as the install compares it. */
juce::File defaultBundleFor (const juce::File& program, const juce::File& home, const juce::String& builtBundleFromProgram);

/** The bundle this program loads: the one @p pluginOption names (relative to the working folder),
    else defaultBundleFor this program, the user's home folder and the build layout. */
juce::File chosenBundle (const juce::String& pluginOption);

/** The shared library inside a VST3 bundle that the host loads on this machine:
    BUNDLE/Contents/<machine>-linux/<bundle's name>.so. */
juce::File moduleInBundle (const juce::File& bundle);
