#include "framework/processor/PedalPluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <string_view>

// The saved state is the parameter tree as single-line XML inside the framework's binary envelope:
// magic 0x21324356, the XML length, the UTF-8 text and a terminating zero. Nothing else is saved,
// so hosts' projects stay readable by every version that keeps the parameter ids.

namespace
{
// The value-tree state's names for a parameter's child tree and its two properties.
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

bool namesParameter (const juce::ValueTree& tree, const juce::String& parameterId)
{
    for (const auto& child : tree)
        if (child.hasType (parameterType) && child[idProperty].toString() == parameterId)
            return true;

    return false;
}

// The framework's number reader gathers the digits of an exponent in an int, which overflows (and
// then reads a wrong number, or traps in a checked build) past nine digits. Any exponent of five
// digits or more gives infinity or zero, so such an exponent is read as 9999 of the same sign, or
// as 0 after a mantissa of zeros (which the reader would take for infinity): the number the text
// means, without the overflow. Other text is left as it is.
juce::String withBoundedExponent (const juce::String& text)
{
    const auto* start = text.toRawUTF8();
    auto* p = start;
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    if (*p == '-' || *p == '+')
        ++p;
    bool zero = true;
    for (bool point = false; juce::CharacterFunctions::isDigit (*p) || (*p == '.' && ! point); ++p)
    {
        point = point || *p == '.';
        zero = zero && (*p == '0' || *p == '.');
    }
    if (*p != 'e' && *p != 'E')
        return text;
    if (*++p == '-' || *p == '+')
        ++p;

    const auto* digits = p;
    while (*p == '0')
        ++p;
    const auto* significant = p;
    while (juce::CharacterFunctions::isDigit (*p))
        ++p;

    if (p - significant <= 4)
        return text;

    return juce::String::fromUTF8 (start, static_cast<int> (digits - start)) + (zero ? "0" : "9999") + juce::String::fromUTF8 (p);
}

// The framework reads the text "nan" as a number that is not one, and a host can hand a parameter
// such a value; as a parameter value it would reach the host and every later save. A value that is
// not a number is written and read as 0, like any other text that is not a number. The value-tree
// state takes a parameter's value from every child whose id names it, whatever its type.
void sanitiseValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (! child.hasProperty (valueProperty) || parameters.getParameter (child[idProperty].toString()) == nullptr)
            continue;

        if (child[valueProperty].isString())
        {
            const auto text = child[valueProperty].toString();
            if (const auto bounded = withBoundedExponent (text); bounded != text)
                child.setProperty (valueProperty, bounded, nullptr);
        }

        if (std::isnan (static_cast<double> (child[valueProperty])))
            child.setProperty (valueProperty, 0.0, nullptr);
    }
}

// The framework's XML reader runs past the end of text that is not valid UTF-8 (a malformed lead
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
        unsigned char low = 0x80, high = 0xbf;   // the range of the first continuation byte

        if (lead < 0x80)        extra = 0;
        else if (lead < 0xc2)   return false;                       // continuation or overlong
        else if (lead < 0xe0)   extra = 1;
        else if (lead == 0xe0)  extra = 2, low = 0xa0;              // no overlong forms
        else if (lead == 0xed)  extra = 2, high = 0x9f;             // no surrogates
        else if (lead < 0xf0)   extra = 2;
        else if (lead == 0xf0)  extra = 3, low = 0x90;              // no overlong forms
        else if (lead < 0xf4)   extra = 3;
        else if (lead == 0xf4)  extra = 3, high = 0x8f;             // nothing beyond U+10FFFF
        else                    return false;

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

// The framework's XML reader also loops for ever on a processing instruction followed by text
// inside an element (it skips the instruction, then steps back in front of it to read the text).
// A state we write holds one, the declaration at its start, and no other.
bool holdsNoFurtherProcessingInstruction (const char* text, int size)
{
    const std::string_view view (text, static_cast<size_t> (std::find (text, text + size, '\0') - text));
    const auto first = view.find ("<?");
    return first == std::string_view::npos
           || (view.find_first_not_of (" \t\r\n") == first && view.find ("<?", first + 2) == std::string_view::npos);
}

/** Whether a block's text, as far as the envelope's length says, is fit for the XML reader. */
bool textIsReadable (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true;   // too short to hold text; the envelope reader refuses it

    const auto* bytes = static_cast<const char*> (data);
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return true;   // the envelope reader refuses it

    const auto size = std::min (length, sizeInBytes - 8);
    return isWellFormedUtf8 (reinterpret_cast<const unsigned char*> (bytes + 8), size)
           && holdsNoFurtherProcessingInstruction (bytes + 8, size);
}
} // namespace

void PedalPluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = valueTreeState.copyState();
    sanitiseValues (state, valueTreeState);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void PedalPluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! textIsReadable (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Other letter case of the root tag is accepted; the tree then keeps the restored spelling.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);

    // An attribute that appears twice in one element stays twice in the tree: the value-tree state
    // would read the first, a save writes the last. Passed through the writer once, the tree is the
    // one the next save writes.
    if (const auto written = restored.createXml())
        restored = juce::ValueTree::fromXml (*written);

    sanitiseValues (restored, valueTreeState);

    // A state that leaves a parameter out must not touch it. The value-tree state would reset such
    // a parameter to its default when it appends the missing child, so append it here, holding the
    // current value, in ascending id order.
    juce::StringArray missing;
    for (const auto& spec : descriptor.parameters)
        if (! namesParameter (restored, spec.id))
            missing.add (spec.id);

    missing.sort (false);

    for (const auto& parameterId : missing)
        if (const auto* raw = valueTreeState.getRawParameterValue (parameterId))
            restored.appendChild (juce::ValueTree (parameterType, { { idProperty, parameterId },
                                                                    { valueProperty, raw->load() } }),
                                  nullptr);

    valueTreeState.replaceState (restored);
}
