/*
 * Edits the bundle's Turtle as plain text. The manifest entries and the full descriptions both
 * start with presetHead, so a preset has the same URI in both files and a host can follow the one
 * to the other.
 */
#include "Lv2Presets.h"

#include "FactoryPresetFiles.h"

namespace lv2Presets
{
// A prefixed name, so the file it is inserted into must declare the lv2 prefix.
const char* const pluginClass = "lv2:ModulatorPlugin";

namespace
{
/** The lines that open a preset's statement in either file: its URI, class, plug-in and name. */
juce::String presetHead (const juce::String& pluginUri, const TessaryPreset& preset)
{
    // The statement is left open after a semicolon; the caller adds the remaining properties and
    // the closing full stop.
    return "\n<" + presetUri (pluginUri, preset) + ">\n"
           + "\ta pset:Preset ;\n"
           + "\tlv2:appliesTo <" + pluginUri + "> ;\n"
           + "\trdfs:label \"" + preset.name + "\" ;\n";
}
} // namespace

juce::String withPluginClass (const juce::String& turtle)
{
    // The replaced text no longer matches the search text, which makes a second run harmless.
    return turtle.replace ("\ta lv2:Plugin ;", juce::String ("\ta lv2:Plugin , ") + pluginClass + " ;");
}

juce::String withFactoryPresets (const juce::String& manifest, const juce::String& pluginUri, const juce::String& presetsFile)
{
    const auto seeAlso = "\trdfs:seeAlso <" + presetsFile + "> .\n";
    // One such line marks the whole manifest as done, whichever presets it lists.
    if (manifest.contains (seeAlso))
        return manifest;

    auto completed = manifest;
    for (const auto& preset : tessaryFactoryPresets())
        completed << presetHead (pluginUri, preset) << seeAlso;

    return completed;
}

juce::String presetUri (const juce::String& pluginUri, const TessaryPreset& preset)
{
    // Names that differ only in case, or in a space against a dash, would share a URI.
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
        // The processor's own block is stored here, without the VST3 trailer.
        const auto state = factoryPresetFiles::processorStateFor (preset.settings().value_or (TessarySettings {}));
        text << presetHead (pluginUri, preset)
             << "\trdfs:comment \"" << preset.description << "\" ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << pluginUri << ":StateString> \"" << state.toBase64Encoding() << "\"\n"
             << "\t] .\n";
    }

    return text;
}
} // namespace lv2Presets
