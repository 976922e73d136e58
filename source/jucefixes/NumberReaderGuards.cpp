// JUCE's (7.0.5 and 8.0.6) number reader overflows on long exponents and reads "nan": the saved values are made
// safe for it (see NumberReaderGuards.h for the tests that say when this can go).

#include "jucefixes/NumberReaderGuards.h"

#include <cmath>

namespace
{
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
} // namespace

// JUCE's number reader gathers the digits of an exponent in an int, which overflows (and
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

// JUCE reads the text "nan" as a number that is not one, and a host can hand a parameter
// such a value; as a parameter value it would reach the host and every later save. A value that is
// not a number is written and read as 0, like any other text that is not a number. The value-tree
// state takes a parameter's value from every child whose id names it, whatever its type.
void sanitiseParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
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
