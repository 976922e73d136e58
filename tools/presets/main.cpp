// ferrolume-presets: writes the factory presets in the formats hosts read. See usage() below.

#include "FactoryPresetFiles.h"
#include "Lv2Presets.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
const char* usage()
{
    return "Usage:\n"
           "  ferrolume-presets --vst3 FOLDER   write every factory preset as FOLDER/NAME.vstpreset\n"
           "  ferrolume-presets --lv2 BUNDLE URI\n"
           "                                    file the plug-in of that URI in the LV2 bundle under its\n"
           "                                    class and add the factory presets to the bundle\n"
           "  ferrolume-presets --markdown      print the presets as a Markdown table\n";
}

// Returns the process's exit code. The first failure ends the run and leaves the files already
// written in place.
int writeVst3Presets (const juce::File& folder)
{
    // An existing folder counts as success, so the presets can be written again over the old ones.
    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "ferrolume-presets: cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    for (const auto& preset : tessaryFactoryPresets())
    {
        const auto file = folder.getChildFile (factoryPresetFiles::vst3FileNameFor (preset));
        const auto bytes = factoryPresetFiles::vst3PresetFor (preset);
        if (! file.replaceWithData (bytes.getData(), bytes.getSize()))
        {
            std::fprintf (stderr, "ferrolume-presets: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }

    return 0;
}

// Changes two files that must already exist and writes a third, presets.ttl, afresh on each run.
int completeLv2Bundle (const juce::File& bundle, const juce::String& pluginUri)
{
    constexpr const char* presetsFile = "presets.ttl";
    const auto dsp = bundle.getChildFile ("dsp.ttl");
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    // Everything is checked before anything is written, so a wrong folder or URI leaves the bundle
    // untouched. The angle brackets keep the URI from matching as the beginning of a longer one.
    if (! dsp.existsAsFile() || ! manifest.existsAsFile() || ! manifest.loadFileAsString().contains ("<" + pluginUri + ">"))
    {
        std::fprintf (stderr, "ferrolume-presets: %s holds no LV2 description of %s\n", bundle.getFullPathName().toRawUTF8(), pluginUri.toRawUTF8());
        return 1;
    }

    // Turtle with the line endings JUCE's helper writes (JUCE's file writer would make them CRLF).
    const auto write = [] (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, "\n"); };
    // The writes stop at the first that fails. The manifest gets its class first and its preset
    // entries second, both in memory, and is then written once. After a failure the command can be
    // repeated, since the edits already made are recognised and skipped.
    const auto ok = write (dsp, lv2Presets::withPluginClass (dsp.loadFileAsString()))
                    && write (manifest, lv2Presets::withFactoryPresets (lv2Presets::withPluginClass (manifest.loadFileAsString()), pluginUri, presetsFile))
                    && write (bundle.getChildFile (presetsFile), lv2Presets::presetDescriptions (pluginUri));
    if (! ok)
    {
        std::fprintf (stderr, "ferrolume-presets: cannot write into %s\n", bundle.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}

void printMarkdown()
{
    std::printf ("| Preset | Mode | Steps | Sync | Description |\n|---|---|---|---|---|\n");
    // The fields go straight to %s, so each must be a C string, and a vertical bar inside one
    // would start a new table cell.
    for (const auto& preset : tessaryFactoryPresets())
        std::printf ("| %s | %s | %s | %s | %s |\n", preset.name, preset.mode, preset.steps, preset.clockText(), preset.description);
}
} // namespace

int main (int argc, char* argv[])
{
    // Declared first so that JUCE's message system is up before a processor is built for a preset
    // and is shut down only after the work is done.
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::String option = argc > 1 ? argv[1] : "";

    // A relative path is taken from the current directory, and an absolute one is used as it is.
    // The exact argument count sends a call with missing or extra arguments to the usage text.
    if (option == "--vst3" && argc == 3)
        return writeVst3Presets (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (option == "--lv2" && argc == 4)
        return completeLv2Bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]), argv[3]);

    if (option == "--markdown" && argc == 2)
    {
        printMarkdown();
        return 0;
    }

    // Exit code 2 means a wrong call, whereas 1 means that the work itself failed.
    std::fprintf (stderr, "%s", usage());
    return 2;
}
