// ferrolume-app-icon: writes the Standalone app's icon, a PNG, at build time.
// Usage: ferrolume-app-icon SIDE OUTPUT.png

#include "pedals/tessary/TessaryDescriptor.h"
#include "standalone/PedalIcon.h"

#include <cstdio>

int main (int argc, char** argv)
{
    // The argument count is tested first because argv[1] is read next. Text that doesn't start
    // with a number reads as 0, so it's refused along with zero and negative sides.
    if (argc != 3 || juce::String (argv[1]).getIntValue() <= 0)
    {
        std::fprintf (stderr, "Usage: ferrolume-app-icon SIDE OUTPUT.png\n");
        return 2;
    }

    const auto side = juce::String (argv[1]).getIntValue();
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const auto icon = createPedalIcon (createTessaryDescriptor(), side);

    juce::MemoryOutputStream png;
    // The image is encoded in memory first, and the conditions run in order: a null icon or failed
    // encoding ends here before the output file is touched.
    if (icon.isNull() || ! juce::PNGImageFormat().writeImageToStream (icon, png) || ! output.replaceWithData (png.getData(), png.getDataSize()))
    {
        std::fprintf (stderr, "ferrolume-app-icon: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
