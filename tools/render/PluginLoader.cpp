#include "PluginLoader.h"

juce::File defaultBundle()
{
    // Installed from a package: the bundle of the same prefix (/usr/bin beside /usr/lib/vst3).
    const auto beside = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getSiblingFile ("lib/vst3/Ferrolume.vst3");
    if (beside.isDirectory())
        return beside;

    // The module sits in <bundle>/Contents/<architecture>/.
    const auto built = juce::File (FERROLUME_BUILT_VST3_MODULE_DIR).getParentDirectory().getParentDirectory();
    if (built.isDirectory())
        return built;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Ferrolume.vst3");
}

std::unique_ptr<juce::AudioProcessor> loadFerrolume (bool internal, const juce::File& bundle,
                                                     double sampleRate, int blockSize, juce::String& problem)
{
    if (internal)
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());

    if (! bundle.exists())
    {
        problem = "no plug-in bundle at " + bundle.getFullPathName();
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        problem = "the bundle " + bundle.getFullPathName() + " does not load as a VST3 plug-in";
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        problem = "the bundle " + bundle.getFullPathName() + " did not create an instance: " + error;
    return instance;
}
