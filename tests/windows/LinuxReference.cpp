// Produces, with the Linux build, what the Windows module's test host compares with: the Linux
// VST3 module plays the session (Session.h) and saves its state, and the editor of a fresh
// instance is drawn into an image. The result lives in linux-reference.txt beside this file.
//
//   ferrolume_windows_reference --write   regenerates linux-reference.txt (after any change to
//                                         the sound, the saved state or the skin)
//   ferrolume_windows_reference --check   checks that linux-reference.txt is still what the
//                                         Linux build produces (run by ctest)

#include "ReferenceData.h"
#include "Session.h"
#include "host/Vst3Module.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace Steinberg;

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// The reference keeps every sample with nine significant digits, enough to give the float back.
constexpr double sampleTolerance = 0.0;
// The editor's pixels, exactly: as the Windows module's are compared with the reference
// (EditorChecks.cpp) and the editor tests' pictures with theirs, a pixel that differs by one level
// is a change in what the user sees.
constexpr int pixelTolerance = 0;

bool makeReference (ReferenceData& reference)
{
    Vst3Module module (FERROLUME_VST3_MODULE);
    if (! module.isLoaded())
    {
        std::printf ("cannot load %s: %s\n", FERROLUME_VST3_MODULE, module.getError().c_str());
        return false;
    }

    Vst3Ptr<IPluginFactory> factory (module.createFactory());
    PClassInfo component {};
    if (factory == nullptr || factory->getClassInfo (0, &component) != kResultOk)
    {
        std::printf ("the module lists no component class\n");
        return false;
    }

    {
        Vst3PluginInstance instance (factory.get(), component.cid);
        std::string error;
        reference.audio = session::play (instance, error);
        if (reference.audio.empty())
        {
            std::printf ("the session did not play: %s\n", error.c_str());
            return false;
        }
    }

    {
        Vst3PluginInstance instance (factory.get(), component.cid);
        if (! session::applySettings (instance, session::savedSettings()))
        {
            std::printf ("the settings to save could not be applied\n");
            return false;
        }
        reference.state = instance.saveState();
    }

    // The editor of a fresh instance, drawn as the window shows it.
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::printf ("the processor made no editor\n");
        return false;
    }

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    for (const auto& [x, y] : ReferenceData::pixelGrid (editor->getWidth(), editor->getHeight()))
        reference.pixels.push_back ({ x, y, image.getPixelAt (x, y).getARGB() & 0xffffffu });

    editor.reset();
    return true;
}

int check (const ReferenceData& current, const std::string& path)
{
    ReferenceData stored;
    std::string error;
    if (! stored.read (path, error))
    {
        std::printf ("%s\n", error.c_str());
        return 1;
    }

    int failures = 0;
    const auto largest = largestSampleDifference (current.audio, stored.audio);
    if (! (largest <= sampleTolerance))
    {
        std::printf ("audio differs from the reference by up to %g\n", largest);
        ++failures;
    }

    if (current.state != stored.state)
    {
        std::printf ("the saved state differs from the reference\n");
        ++failures;
    }

    bool samePixels = current.pixels.size() == stored.pixels.size();
    for (size_t i = 0; samePixels && i < current.pixels.size(); ++i)
        samePixels = current.pixels[i].x == stored.pixels[i].x && current.pixels[i].y == stored.pixels[i].y
                     && colourDifference (current.pixels[i].rgb, stored.pixels[i].rgb) <= pixelTolerance;
    if (! samePixels)
    {
        std::printf ("the editor's pixels differ from the reference\n");
        ++failures;
    }

    if (failures != 0)
        std::printf ("%s is out of date: regenerate it with `ferrolume_windows_reference --write`"
                     " (see the file's first lines)\n",
                     path.c_str());
    else
        std::printf ("%s matches the Linux build (audio within %g)\n", path.c_str(), largest);

    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const bool write = argc == 2 && std::strcmp (argv[1], "--write") == 0;
    const bool verify = argc == 2 && std::strcmp (argv[1], "--check") == 0;
    if (! write && ! verify)
    {
        std::printf ("usage: %s --write | --check\n", argv[0]);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    ReferenceData reference;
    if (! makeReference (reference))
        return 1;

    const std::string path = FERROLUME_REFERENCE_FILE;
    if (verify)
        return check (reference, path);

    const std::string header =
        "What the Linux build of Ferrolume produces for the session of Session.cpp; the Windows\n"
        "module's test host (Vst3WineHost.cpp) compares its own results with it.\n"
        "Regenerate it after any change to the sound, the saved state or the skin, with the Linux build:\n"
        "  cmake --build build --target ferrolume_windows_reference\n"
        "  xvfb-run -a build/tests/windows/ferrolume_windows_reference --write";
    if (! reference.write (path, header))
    {
        std::printf ("cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf ("wrote %s\n", path.c_str());
    return 0;
}
