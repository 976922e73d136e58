#pragma once

// JUCE's LV2 client (7.0.5 and 8.0.6) describes every parameter as a float (so hosts going by the
// range offer sliders for choices and switches), gives the maintainer empty links that resolve to
// the file itself, and lists an unnamed program preset; JUCE 7 also writes scale points with
// normalised values against a range that is not normalised (JUCE 8 writes the values in the range).
// The build corrects the bundle's Turtle files after JUCE's helper has written them
// (ferrolume-lv2-correct). Goes when the bundle JUCE writes passes the LV2 bundle tests
// (Lv2BundleTest: ChoiceLabelsCarryTheValuesThePlugInTakes,
// ChoicesAreWholeNumbersAndTheSwitchABooleanSoHostsOfferListsAndSwitches,
// IsAModulatorByItsMaintainerUnderItsOwnName, ListsEveryFactoryPresetByNameAndNoUnnamedOne) without it.

#include <juce_core/juce_core.h>

/** Corrections to the Turtle files JUCE writes into an LV2 bundle. They work on JUCE's own layout
    of those files; a file already corrected (it starts with the marker line) is left as it is. */
namespace lv2TurtleCorrection
{
/** How JUCE's helper writes a choice's scale point values: JUCE 7 as 0..1, JUCE 8 in the range. */
enum class ScalePoints
{
    normalised,
    inRange
};

/** What the JUCE this is built with writes. */
constexpr ScalePoints scalePointsJuceWrites = JUCE_MAJOR_VERSION < 8 ? ScalePoints::normalised : ScalePoints::inRange;

/** The line a corrected file starts with, naming the JUCE version that wrote it. */
juce::String correctedMarker();

/** dsp.ttl: scale points carry the values the plug-in takes (mapped onto the range where JUCE
    wrote them normalised), a choice's range becomes whole numbers and a switch's a boolean, and
    the maintainer loses the empty links. */
juce::String correctPluginDescription (const juce::String& dspTurtle, ScalePoints written = scalePointsJuceWrites);

/** manifest.ttl: the unnamed program preset goes. */
juce::String correctManifest (const juce::String& manifest);
} // namespace lv2TurtleCorrection
