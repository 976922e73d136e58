#include "PluginLoader.h"

#include <filesystem>

#include <sys/utsname.h>

namespace
{
/** @p file with every link along its path resolved, as `realpath` gives it; itself when it does
    not exist. */
juce::File resolved (const juce::File& file)
{
    std::error_code error;
    const auto real = std::filesystem::canonical (file.getFullPathName().toStdString(), error);
    return error ? file : juce::File (juce::String (real.string()));
}

/** The running program's own file: the kernel's name for it, which holds whatever way it was
    started (a bare name found on the PATH, a relative path, a link). */
juce::File thisProgram()
{
    std::error_code error;
    const auto path = std::filesystem::read_symlink ("/proc/self/exe", error);
    return error ? resolved (juce::File::getSpecialLocation (juce::File::currentExecutableFile)) : juce::File (juce::String (path.string()));
}
} // namespace

juce::File defaultBundleFor (const juce::File& program, const juce::File& home, const juce::String& builtBundleFromProgram)
{
    const auto folder = program.getParentDirectory();
    if (home != juce::File() && folder == home.getChildFile (".local/bin"))
        return home.getChildFile (".vst3/Ferrolume.vst3");
    if (folder.getFileName() == "bin")
        return folder.getSiblingFile ("lib/vst3/Ferrolume.vst3");
    return folder.getChildFile (builtBundleFromProgram);
}

juce::File chosenBundle (const juce::String& pluginOption)
{
    if (pluginOption.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (pluginOption);

    const auto home = resolved (juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    auto program = thisProgram();
    // The kernel names the program by its real path: a ~/.local/bin that is a link elsewhere is
    // still the home install's folder.
    const auto localBin = home.getChildFile (".local/bin");
    if (home != juce::File() && program.getParentDirectory() == resolved (localBin))
        program = localBin.getChildFile (program.getFileName());
    return defaultBundleFor (program, home, FERROLUME_BUILT_BUNDLE_FROM_PROGRAM);
}

juce::File moduleInBundle (const juce::File& bundle)
{
    utsname machine {};
    const auto architecture = uname (&machine) == 0 ? juce::String (machine.machine) : juce::String ("x86_64");
    return bundle.getChildFile ("Contents").getChildFile (architecture + "-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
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
