// ferrolume-presets: writes the factory presets in the formats hosts read. See usage() below.

#include "FactoryPresetFiles.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
const char* usage()
{
    return "Usage:\n"
           "  ferrolume-presets --vst3 FOLDER   write every factory preset as FOLDER/NAME.vstpreset\n"
           "  ferrolume-presets --markdown      print the presets as a Markdown table\n";
}

int writeVst3Presets (const juce::File& folder)
{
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

void printMarkdown()
{
    std::printf ("| Preset | Mode | Steps | Description |\n|---|---|---|---|\n");
    for (const auto& preset : tessaryFactoryPresets())
        std::printf ("| %s | %s | %s | %s |\n", preset.name, preset.mode, preset.steps, preset.description);
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::String option = argc > 1 ? argv[1] : "";

    if (option == "--vst3" && argc == 3)
        return writeVst3Presets (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (option == "--markdown" && argc == 2)
    {
        printMarkdown();
        return 0;
    }

    std::fprintf (stderr, "%s", usage());
    return 2;
}
