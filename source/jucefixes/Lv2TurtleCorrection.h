#pragma once

// JUCE 7.0.5's LV2 client writes scale points with normalised values against a range that is not
// normalised, describes every parameter as a float (so hosts going by the range offer sliders for
// choices and switches), gives the maintainer empty links that resolve to the file itself, and
// lists an unnamed program preset. The build corrects the bundle's Turtle files after JUCE's helper
// has written them (ferrolume-lv2-correct). Goes when the bundle JUCE writes passes the LV2 bundle
// tests (Lv2BundleTest: ChoiceLabelsCarryTheValuesThePlugInTakes,
// ChoicesAreWholeNumbersAndTheSwitchABooleanSoHostsOfferListsAndSwitches,
// IsAModulatorByItsMaintainerUnderItsOwnName, ListsEveryFactoryPresetByNameAndNoUnnamedOne) without it.

#include <juce_core/juce_core.h>

/** Corrections to the Turtle files JUCE 7.0.5 writes into an LV2 bundle. They work on JUCE's own
    layout of those files; a file already corrected (it starts with the marker line) is left as it is. */
namespace lv2TurtleCorrection
{
/** The line a corrected file starts with. */
extern const char* const correctedMarker;

/** dsp.ttl: scale points carry the values the plug-in takes, a choice's range becomes whole
    numbers and a switch's a boolean, and the maintainer loses the empty links. */
juce::String correctPluginDescription (const juce::String& dspTurtle);

/** manifest.ttl: the unnamed program preset goes. */
juce::String correctManifest (const juce::String& manifest);
} // namespace lv2TurtleCorrection
