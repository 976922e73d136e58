#pragma once

// The built Ferrolume.vst3 through JUCE's own VST3 hosting, as a host scans and opens it.
// FERROLUME_VST3_MODULE_DIR names the folder of the module inside the bundle.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <memory>

/** Scans the bundle and makes an instance of the one plug-in it must hold: null when the scan finds
    another count, or when the instance cannot be made (error then says why). */
inline std::unique_ptr<juce::AudioPluginInstance> loadProductBundle (double sampleRate, int blockSize,
                                                                     juce::PluginDescription& description,
                                                                     juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    // The bundle folder holds Contents/<architecture>/ with the module in it.
    const auto bundle = juce::File (FERROLUME_VST3_MODULE_DIR).getParentDirectory().getParentDirectory();
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.size() != 1)
    {
        error = "the bundle holds " + juce::String (found.size()) + " plug-ins";
        return nullptr;
    }

    description = *found[0];
    return format.createInstanceFromDescription (description, sampleRate, blockSize, error);
}

/** An instance at 44.1 kHz and blocks of 512, for tests that only need one; null with @p error
    saying why when there is none. */
inline std::unique_ptr<juce::AudioPluginInstance> loadProductBundle (juce::String& error)
{
    juce::PluginDescription description;
    return loadProductBundle (44100.0, 512, description, error);
}

/** An instance for a test: null when there is none, having said why on the error stream. */
inline std::unique_ptr<juce::AudioPluginInstance> loadProductBundle()
{
    juce::String error;
    auto instance = loadProductBundle (error);
    if (instance == nullptr)
        std::fprintf (stderr, "cannot load the bundle: %s\n", error.toRawUTF8());
    return instance;
}

/** The component's own state inside the state JUCE's VST3 hosting keeps: XML holding it in base64. */
inline juce::MemoryBlock componentStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState, componentState;
    plugin.getStateInformation (hostState);

    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
        if (const auto* component = xml->getChildByName ("IComponent"))
            componentState.fromBase64Encoding (component->getAllSubText());

    return componentState;
}
