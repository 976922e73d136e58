/*
 * Edits Turtle text by plain string search, with no parser, so it depends on the exact spacing of
 * the layout it searches for. Both entry points return text that already starts with the marker
 * unchanged. Otherwise they cut the text into statements, let a callback rewrite or drop each one,
 * and join the results behind the marker line. For the plug-in description, lines with empty links
 * are filtered out afterwards, across the whole text.
 */
#include "jucefixes/Lv2TurtleCorrection.h"

#include <optional>

namespace lv2TurtleCorrection
{
juce::String correctedMarker()
{
    // The leading # makes this a Turtle comment, which readers skip. The version is that of the
    // JUCE compiled in here, so text marked under another version does not count as corrected.
    return "# Corrected after JUCE " + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "."
           + juce::String (JUCE_BUILDNUMBER) + " wrote it: choice values and ranges, maintainer, program preset.";
}

namespace
{
bool isCorrected (const juce::String& text)
{
    return text.startsWith (correctedMarker());
}

juce::String numberText (double value)
{
    // Whole numbers are written without a decimal point: 1.0 becomes "1", while 0.5 stays "0.5".
    return value == std::floor (value) ? juce::String (static_cast<juce::int64> (value)) : juce::String (value);
}

/** The number after @p key up to the next ';' or whitespace in @p block, if there is one. */
std::optional<double> numberAfter (const juce::String& block, const juce::String& key)
{
    const auto at = block.indexOf (key);
    if (at < 0)
        return std::nullopt;
    return block.substring (at + key.length()).trimStart().upToFirstOccurrenceOf (";", false, false).trim().getDoubleValue();
}

/** One parameter's description: its scale points' values mapped from 0..1 onto its range. */
juce::String withPlainScalePoints (juce::String block)
{
    const auto minimum = numberAfter (block, "lv2:minimum");
    const auto maximum = numberAfter (block, "lv2:maximum");
    if (! minimum || ! maximum || ! block.contains ("lv2:scalePoint"))
        return block;

    juce::String result;
    const juce::String key ("rdf:value ");
    for (int from = 0;;)
    {
        const auto at = block.indexOf (from, key);
        if (at < 0)
        {
            result << block.substring (from);
            return result;
        }

        const auto valueStart = at + key.length();
        const auto valueEnd = block.indexOfChar (valueStart, ';');
        const auto normalised = block.substring (valueStart, valueEnd).trim().getDoubleValue();
        // With a range of 0 to 2, 0.5 becomes 0 + 0.5 * 2 = 1. The added space replaces the one
        // trimmed off with the old value, as copying resumes at the semicolon.
        result << block.substring (from, valueStart) << numberText (*minimum + normalised * (*maximum - *minimum)) << " ";
        from = valueEnd;
    }
}

/** A choice or a switch as hosts show one: a choice's range becomes whole numbers, an on/off
    parameter's a boolean; JUCE's client takes either kind of value. */
juce::String withChoiceRange (const juce::String& block)
{
    if (! block.contains ("lv2:enumeration"))
        return block;

    const auto isSwitch = block.contains ("lv2:toggled");
    return block.replace ("rdfs:range atom:Float ;", isSwitch ? "rdfs:range atom:Bool ;" : "rdfs:range atom:Int ;")
        .replace ("lv2:portProperty lv2:enumeration ", isSwitch ? "lv2:portProperty lv2:enumeration " : "lv2:portProperty lv2:enumeration , lv2:integer ");
}

juce::String marked (const juce::String& text)
{
    return correctedMarker() + "\n" + text;
}

/** Applies @p change to each top-level statement of a Turtle file (they end with " .\n"). */
template <typename Change>
juce::String eachStatement (const juce::String& text, Change change)
{
    juce::String result;
    for (int from = 0; from < text.length();)
    {
        auto end = text.indexOf (from, " .\n");
        // The 3 takes in the terminator itself. Text after the last terminator forms a final
        // statement, so nothing is lost, and a blank line belongs to the statement after it.
        end = end < 0 ? text.length() : end + 3;
        result << change (text.substring (from, end));
        from = end;
    }
    return result;
}
} // namespace

juce::String correctPluginDescription (const juce::String& dspTurtle, ScalePoints written)
{
    // Mapping is not repeatable: on a range of 0 to 2, a second pass would turn 1 into 2.
    if (isCorrected (dspTurtle))
        return dspTurtle;

    const auto corrected = eachStatement (dspTurtle, [written] (const juce::String& statement) {
        if (! statement.contains ("a lv2:Parameter"))
            return statement;
        return withChoiceRange (written == ScalePoints::normalised ? withPlainScalePoints (statement) : statement);
    });

    juce::StringArray lines, kept;
    lines.addLines (corrected);
    for (const auto& line : lines)
        if (line.trim() != "foaf:homepage <> ;" && line.trim() != "foaf:mbox <> ;")
            kept.add (line);

    return marked (kept.joinIntoString ("\n") + "\n");
}

juce::String correctManifest (const juce::String& manifest)
{
    if (isCorrected (manifest))
        return manifest;

    return marked (eachStatement (manifest, [] (const juce::String& statement) {
        // An empty result removes the whole statement, including the blank line before it.
        return statement.contains ("a pset:Preset") && statement.contains ("rdfs:label \"\"") ? juce::String() : statement;
    }));
}
} // namespace lv2TurtleCorrection
