#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>

/** The one reading of a number the renderer takes on its command line: an optional leading + or
    -, digits with at most one decimal point (at least one digit in all), and an optional exponent
    (e or E, an optional sign, digits): "64", "+2.5", "-0.75", ".5", "1e6", "1.5E-3". Surrounding
    spaces are ignored. Anything else, and any value too large for a double, is nothing: no
    hexadecimal, no "inf" or "nan", no thousands separators. Header-only: the picture tool reads
    parameter values through the renderer's ParameterResolver, which uses it. */
inline std::optional<double> parseNumberText (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();
    const auto isDigit = [] (juce::juce_wchar c) { return c >= '0' && c <= '9'; };

    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (isDigit (*p))
        ++p, ++digits;
    if (*p == '.')
    {
        ++p;
        while (isDigit (*p))
            ++p, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        int exponentDigits = 0;
        while (isDigit (*p))
            ++p, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (! p.isEmpty())
        return std::nullopt;

    // The text is a plain decimal number now, which JUCE reads the same in every locale.
    auto start = trimmed.getCharPointer();
    const auto value = juce::CharacterFunctions::readDoubleValue (start);
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

/** What a numeric option takes: a range and an example, for reading and for the message that
    refuses a value. */
struct NumberRange
{
    const char* what; // "a number of quarter notes"
    double lowest, highest;
    const char* examples; // "64 or 1.5e3"
    bool whole = false;   // whole numbers only (after the exponent: 1e2 is 100)

    /** The value of @p text when it is a number in range, else nothing. */
    std::optional<double> read (const juce::String& text) const
    {
        const auto value = parseNumberText (text);
        if (! value || *value < lowest || *value > highest || (whole && std::floor (*value) != *value))
            return std::nullopt;
        return value;
    }

    /** "takes a number of quarter notes from -1e12 to 1e12, such as 64 or 1.5e3" */
    juce::String describe() const
    {
        return juce::String ("takes ") + what + " from " + numberText (lowest) + " to " + numberText (highest) + ", such as " + examples;
    }

    /** A bound as a reader would type it: "8192", "0.5", "-1e12". */
    static juce::String numberText (double value)
    {
        const auto magnitude = std::abs (value);
        if (magnitude >= 1.0e6 && std::pow (10.0, std::round (std::log10 (magnitude))) == magnitude)
            return juce::String (value < 0.0 ? "-" : "") + "1e" + juce::String (juce::roundToInt (std::log10 (magnitude)));
        if (std::floor (value) == value && magnitude < 1.0e15)
            return juce::String (static_cast<juce::int64> (value));
        return juce::String (value);
    }
};
