// The correction of the Turtle files JUCE writes, on a sample of them; the LV2 bundle tests
// read the corrected bundle as hosts do.

#include "jucefixes/Lv2TurtleCorrection.h"

#include <gtest/gtest.h>

/** A parameter and the plug-in as JUCE writes them, with the scale points' values given. */
juce::String writtenWithScalePoints (const char* analytical, const char* difference)
{
    return juce::String ("@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n\n"
                         "plug:mode\n\ta lv2:Parameter ;\n\tlv2:default 1 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 2\t ;\n"
                         "\tlv2:scalePoint [\n\t\trdfs:label \"Binary\" ;\n\t\trdf:value 0 ;\n\t], [\n"
                         "\t\trdfs:label \"Analytical\" ;\n\t\trdf:value ")
           + analytical + " ;\n\t], [\n\t\trdfs:label \"Difference\" ;\n\t\trdf:value " + difference
           + " ;\n\t] .\n\n"
             "<urn:x>\n\ta lv2:Plugin ;\n\tdoap:maintainer [\n\t\tfoaf:name \"Q\" ;\n\t\tfoaf:homepage <> ;\n"
             "\t\tfoaf:mbox <> ;\n\t] ;\n\tlv2:default 0.5 .\n";
}

// JUCE 7 writes a choice's scale points as 0..1 against a range of 0..2; JUCE 8 writes them in
// the range, which must not be mapped a second time.
TEST (Lv2TurtleCorrection, MapsScalePointsOntoTheRangeOnceAndLeavesOtherValuesAlone)
{
    using lv2TurtleCorrection::ScalePoints;
    const struct
    {
        ScalePoints written;
        const char *analytical, *difference;
    } cases[] = { { ScalePoints::normalised, "0.5", "1" }, { ScalePoints::inRange, "1", "2" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.written == ScalePoints::normalised ? "normalised" : "in range");
        const auto corrected = lv2TurtleCorrection::correctPluginDescription (writtenWithScalePoints (c.analytical, c.difference), c.written);
        EXPECT_TRUE (corrected.contains ("\"Analytical\" ;\n\t\trdf:value 1 ;"));
        EXPECT_TRUE (corrected.contains ("\"Difference\" ;\n\t\trdf:value 2 ;"));
        EXPECT_TRUE (corrected.contains ("\tlv2:default 1 ;") && corrected.contains ("\tlv2:default 0.5 ."));
        EXPECT_TRUE (corrected.contains ("foaf:name \"Q\""));
        EXPECT_FALSE (corrected.contains ("<>"));

        // The build may run the step again on files it has already corrected.
        EXPECT_EQ (lv2TurtleCorrection::correctPluginDescription (corrected, c.written), corrected);
    }
}

TEST (Lv2TurtleCorrection, DropsOnlyTheUnnamedPresetFromTheManifestOnce)
{
    const juce::String written = "<urn:x>\n\ta lv2:Plugin ;\n\tlv2:binary <x.so> .\n\n"
                                 "<urn:x:preset:program>\n\ta pset:Preset ;\n\trdfs:label \"\" .\n\n"
                                 "<urn:x:preset:kept>\n\ta pset:Preset ;\n\trdfs:label \"Kept\" .\n";

    const auto corrected = lv2TurtleCorrection::correctManifest (written);
    EXPECT_FALSE (corrected.contains ("preset:program"));
    EXPECT_TRUE (corrected.contains ("<urn:x>\n\ta lv2:Plugin ;") && corrected.contains ("rdfs:label \"Kept\""));
    EXPECT_EQ (lv2TurtleCorrection::correctManifest (corrected), corrected);
}
