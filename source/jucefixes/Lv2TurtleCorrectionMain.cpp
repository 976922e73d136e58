// ferrolume-lv2-correct BUNDLE: corrects the Turtle files JUCE wrote into an LV2 bundle (see
// Lv2TurtleCorrection.h). The build runs it after JUCE's helper has written them.

#include "jucefixes/Lv2TurtleCorrection.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "Usage: ferrolume-lv2-correct BUNDLE\n");
        return 2;
    }

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto dsp = bundle.getChildFile ("dsp.ttl");
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    if (! dsp.existsAsFile() || ! manifest.existsAsFile())
    {
        std::fprintf (stderr, "ferrolume-lv2-correct: %s holds no dsp.ttl and manifest.ttl\n", bundle.getFullPathName().toRawUTF8());
        return 1;
    }

    // Turtle with the line endings JUCE's helper writes (JUCE's file writer would make them CRLF).
    const auto write = [] (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, "\n"); };
    if (! write (dsp, lv2TurtleCorrection::correctPluginDescription (dsp.loadFileAsString()))
        || ! write (manifest, lv2TurtleCorrection::correctManifest (manifest.loadFileAsString())))
    {
        std::fprintf (stderr, "ferrolume-lv2-correct: cannot write into %s\n", bundle.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
