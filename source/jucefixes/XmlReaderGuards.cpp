// JUCE's (7.0.5 and 8.0.6) XML reader cannot take every text a damaged state holds: such text is refused before
// it is parsed (see XmlReaderGuards.h for the tests that say when this can go).

#include "jucefixes/XmlReaderGuards.h"

#include <algorithm>
#include <string_view>

namespace
{
// JUCE's XML reader runs past the end of text that is not valid UTF-8 (a malformed lead
// byte makes it step over the terminating zero), and it reads overlong forms as characters that it
// then writes back malformed. No state we write holds such text, so a block whose text (as far as
// the envelope's length says, up to its first zero) is not well-formed UTF-8 is refused before it
// is parsed.
bool isWellFormedUtf8 (const unsigned char* text, int size)
{
    for (int i = 0; i < size && text[i] != 0;)
    {
        const auto lead = text[i];
        int extra = 0;
        unsigned char low = 0x80, high = 0xbf; // the range of the first continuation byte

        if (lead < 0x80)
            extra = 0;
        else if (lead < 0xc2)
            return false; // continuation or overlong
        else if (lead < 0xe0)
            extra = 1;
        else if (lead == 0xe0)
            extra = 2, low = 0xa0; // no overlong forms
        else if (lead == 0xed)
            extra = 2, high = 0x9f; // no surrogates
        else if (lead < 0xf0)
            extra = 2;
        else if (lead == 0xf0)
            extra = 3, low = 0x90; // no overlong forms
        else if (lead < 0xf4)
            extra = 3;
        else if (lead == 0xf4)
            extra = 3, high = 0x8f; // nothing beyond U+10FFFF
        else
            return false;

        if (extra > 0)
        {
            if (i + extra >= size || text[i + 1] < low || text[i + 1] > high)
                return false;

            for (int k = 2; k <= extra; ++k)
                if ((text[i + k] & 0xc0) != 0x80)
                    return false;
        }

        i += extra + 1;
    }

    return true;
}

// JUCE's XML reader also loops for ever on a processing instruction followed by text
// inside an element (it skips the instruction, then steps back in front of it to read the text).
// A state we write holds one, the declaration at its start, and no other.
bool holdsNoFurtherProcessingInstruction (const char* text, int size)
{
    const std::string_view view (text, static_cast<size_t> (std::find (text, text + size, '\0') - text));
    const auto first = view.find ("<?");
    return first == std::string_view::npos
           || (view.find_first_not_of (" \t\r\n") == first && view.find ("<?", first + 2) == std::string_view::npos);
}

} // namespace

bool isStateTextReadable (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // too short to hold text; the envelope reader refuses it

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return true; // the envelope reader refuses it

    const auto size = std::min (length, sizeInBytes - 8);
    return isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (bytes + 8), size)
           && holdsNoFurtherProcessingInstruction (bytes + 8, size);
}

juce::ValueTree readStateTree (const juce::XmlElement& xml)
{
    auto tree = juce::ValueTree::fromXml (xml);

    if (const auto written = tree.createXml())
        tree = juce::ValueTree::fromXml (*written);

    return tree;
}
