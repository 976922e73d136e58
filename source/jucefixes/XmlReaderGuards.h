#pragma once

// JUCE's (7.0.5 and 8.0.6) XML reader runs past the end of text that is not valid UTF-8, loops for ever on a
// processing instruction followed by text inside an element, and keeps an attribute that appears
// twice in one element twice in a value tree. Goes when the state tests
// StateRobustness.TextTheXmlReaderCannotTakeIsIgnored and HostileStates.* pass without it.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

/** Whether a saved block's text (after JUCE's 8-byte envelope header, as far as the envelope's
    length says, up to its first zero) is fit for JUCE's XML reader: well-formed UTF-8, and no
    processing instruction but a declaration at its start. Blocks too short to hold text pass:
    the envelope reader refuses them itself. */
bool isStateTextReadable (const void* data, int sizeInBytes);

/** The value tree of parsed XML, passed through the writer once, so that it is the tree the next
    save writes (an attribute that appears twice keeps its last value, as a save would). */
juce::ValueTree readStateTree (const juce::XmlElement& xml);
