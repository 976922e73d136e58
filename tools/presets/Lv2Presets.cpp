#include "Lv2Turtle.h"

#include "FactoryPresetFiles.h"

namespace lv2Turtle
{
const char* const correctedMarker = "# Corrected after JUCE wrote it: choice values, class, maintainer, presets.";
const char* const pluginClass = "lv2:ModulatorPlugin";

namespace
{
bool isCorrected (const juce::String& text)
{
    return text.startsWith (correctedMarker);
}

juce::String numberText (double value)
{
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
        result << block.substring (from, valueStart) << numberText (*minimum + normalised * (*maximum - *minimum)) << " ";
        from = valueEnd;
    }
}

/** Applies @p change to each top-level statement of a Turtle file (they end with " .\n"). */
template <typename Change>
juce::String eachStatement (const juce::String& text, Change change)
{
    juce::String result;
    for (int from = 0; from < text.length();)
    {
        auto end = text.indexOf (from, " .\n");
        end = end < 0 ? text.length() : end + 3;
        result << change (text.substring (from, end));
        from = end;
    }
    return result;
}

/** A choice or a switch as hosts show one: JUCE describes every parameter as a float, so hosts
    that go by the range (Ardour among them) offer sliders. A choice's range becomes whole numbers,
    an on/off parameter's a boolean; JUCE's client takes either kind of value. */
juce::String withChoiceRange (const juce::String& block)
{
    if (! block.contains ("lv2:enumeration"))
        return block;

    const auto isSwitch = block.contains ("lv2:toggled");
    return block.replace ("rdfs:range atom:Float ;", isSwitch ? "rdfs:range atom:Bool ;" : "rdfs:range atom:Int ;")
        .replace ("lv2:portProperty lv2:enumeration ", isSwitch ? "lv2:portProperty lv2:enumeration " : "lv2:portProperty lv2:enumeration , lv2:integer ");
}

juce::String withClass (const juce::String& statement)
{
    return statement.replace ("\ta lv2:Plugin ;", juce::String ("\ta lv2:Plugin , ") + pluginClass + " ;");
}
} // namespace

juce::String correctPluginDescription (const juce::String& dspTurtle)
{
    if (isCorrected (dspTurtle))
        return dspTurtle;

    auto corrected = eachStatement (dspTurtle, [] (const juce::String& statement) {
        return statement.contains ("a lv2:Parameter") ? withChoiceRange (withPlainScalePoints (statement)) : withClass (statement);
    });

    juce::StringArray lines, kept;
    lines.addLines (corrected);
    for (const auto& line : lines)
        if (line.trim() != "foaf:homepage <> ;" && line.trim() != "foaf:mbox <> ;")
            kept.add (line);

    return juce::String (correctedMarker) + "\n" + kept.joinIntoString ("\n") + "\n";
}

juce::String correctManifest (const juce::String& manifest, const juce::String& pluginUri, const juce::String& presetsFile)
{
    if (isCorrected (manifest))
        return manifest;

    auto corrected = eachStatement (manifest, [] (const juce::String& statement) {
        if (statement.contains ("a pset:Preset") && statement.contains ("rdfs:label \"\""))
            return juce::String();
        return withClass (statement);
    });

    for (const auto& preset : tessaryFactoryPresets())
        corrected << "\n<" << presetUri (pluginUri, preset) << ">\n"
                  << "\ta pset:Preset ;\n"
                  << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                  << "\trdfs:label \"" << preset.name << "\" ;\n"
                  << "\trdfs:seeAlso <" << presetsFile << "> .\n";

    return juce::String (correctedMarker) + "\n" + corrected;
}

juce::String presetUri (const juce::String& pluginUri, const TessaryPreset& preset)
{
    return pluginUri + ":preset:" + juce::String (preset.name).toLowerCase().replaceCharacter (' ', '-');
}

juce::String presetDescriptions (const juce::String& pluginUri)
{
    juce::String text;
    text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
         << "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
         << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
         << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";

    for (const auto& preset : tessaryFactoryPresets())
    {
        const auto state = factoryPresetFiles::processorStateFor (preset.settings().value_or (TessarySettings {}));
        text << "\n<" << presetUri (pluginUri, preset) << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label \"" << preset.name << "\" ;\n"
             << "\trdfs:comment \"" << preset.description << "\" ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << pluginUri << ":StateString> \"" << state.toBase64Encoding() << "\"\n"
             << "\t] .\n";
    }

    return text;
}
} // namespace lv2Turtle
