// The correction of the Turtle files JUCE 7.0.5 writes, on a sample of them; the LV2 bundle tests
// read the corrected bundle as hosts do.

#include "framework/juce7/Lv2TurtleCorrection.h"

#include <gtest/gtest.h>

TEST (Lv2TurtleCorrection, MapsScalePointsOntoTheRangeOnceAndLeavesOtherValuesAlone)
{
    // A parameter and the plug-in as JUCE 7.0.5 writes them.
    const juce::String written = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n\n"
                                 "plug:mode\n\ta lv2:Parameter ;\n\tlv2:default 1 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 2\t ;\n"
                                 "\tlv2:scalePoint [\n\t\trdfs:label \"Binary\" ;\n\t\trdf:value 0 ;\n\t], [\n"
                                 "\t\trdfs:label \"Analytical\" ;\n\t\trdf:value 0.5 ;\n\t], [\n"
                                 "\t\trdfs:label \"Difference\" ;\n\t\trdf:value 1 ;\n\t] .\n\n"
                                 "<urn:x>\n\ta lv2:Plugin ;\n\tdoap:maintainer [\n\t\tfoaf:name \"Q\" ;\n\t\tfoaf:homepage <> ;\n"
                                 "\t\tfoaf:mbox <> ;\n\t] ;\n\tlv2:default 0.5 .\n";

    const auto corrected = lv2TurtleCorrection::correctPluginDescription (written);
    EXPECT_TRUE (corrected.contains ("\"Analytical\" ;\n\t\trdf:value 1 ;"));
    EXPECT_TRUE (corrected.contains ("\"Difference\" ;\n\t\trdf:value 2 ;"));
    EXPECT_TRUE (corrected.contains ("\tlv2:default 1 ;") && corrected.contains ("\tlv2:default 0.5 ."));
    EXPECT_TRUE (corrected.contains ("foaf:name \"Q\""));
    EXPECT_FALSE (corrected.contains ("<>"));

    // The build may run the step again on files it has already corrected.
    EXPECT_EQ (lv2TurtleCorrection::correctPluginDescription (corrected), corrected);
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
