// The built LV2 bundle read as LV2 hosts read it, with lilv: identity, class, maintainer, the values
// behind the choices' labels, and the presets.

#include "pedals/tessary/TessaryParameters.h"
#include "pedals/tessary/TessaryPresets.h"

#include <juce_core/juce_core.h>
#include <lilv/lilv.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace
{
// Reads the built bundle's description through lilv, and in one test as plain text, and checks
// that what a host learns from it agrees with the parameter table and the factory presets. The
// fixture loads the world, finds the plug-in by its URI and loads its description; the helpers
// then query that world by subject and property. Nodes that are created or returned by queries are
// freed by hand, while the plug-in pointer belongs to the world and is valid only until TearDown
// frees it.
constexpr const char* lv2Core = "http://lv2plug.in/ns/lv2core#";
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";

/** A lilv world that sees the built bundle and the LV2 specifications, nothing else. */
class Lv2Bundle : public testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so resources loaded into the world by
    // one test are not there in the next.
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;

    // A failed assertion here skips the test body, but TearDown still runs and frees the world.
    void SetUp() override
    {
        auto* path = lilv_new_string (world, (juce::String (FERROLUME_LV2_BUNDLE_PARENT) + ":/usr/lib/lv2").toRawUTF8());
        // Has to come before lilv_world_load_all, which searches the folders this option names.
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world);

        auto* uri = uri_ (FERROLUME_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        ASSERT_NE (plugin, nullptr) << "no plug-in " << FERROLUME_LV2_URI;
        // The plug-in's description files, not only the manifest, as a host reads them when it
        // shows the plug-in.
        lilv_world_load_resource (world, lilv_plugin_get_uri (plugin));
    }

    void TearDown() override { lilv_world_free (world); }

    LilvNode* uri_ (const juce::String& text) const { return lilv_new_uri (world, text.toRawUTF8()); }

    /** Every (subject, property) value as text. */
    std::vector<juce::String> valuesOf (const LilvNode* subject, const char* property) const
    {
        auto* predicate = uri_ (property);
        // The null object is a wildcard: every value the subject has for this property matches.
        auto* nodes = lilv_world_find_nodes (world, subject, predicate, nullptr);
        std::vector<juce::String> values;
        // Copies the text into juce::String, so the result outlives the nodes freed below. A URI
        // value comes out as its full URI, and a subject without the property gives an empty
        // vector.
        LILV_FOREACH (nodes, i, nodes)
        values.push_back (lilv_node_as_string (lilv_nodes_get (nodes, i)));
        lilv_nodes_free (nodes);
        lilv_node_free (predicate);
        return values;
    }

    /** The labels of a parameter's scale points, each with its value. */
    std::map<juce::String, float> scalePoints (const char* parameterId) const
    {
        // A parameter's subject is the plug-in's URI, a colon and the parameter's id, the same
        // form the range test builds.
        auto* parameter = uri_ (juce::String (FERROLUME_LV2_URI) + ":" + parameterId);
        auto* scalePoint = uri_ (juce::String (lv2Core) + "scalePoint");
        auto* label = uri_ (rdfsLabel);
        auto* value = uri_ (rdfValue);

        std::map<juce::String, float> points;
        auto* nodes = lilv_world_find_nodes (world, parameter, scalePoint, nullptr);
        LILV_FOREACH (nodes, i, nodes)
        {
            const auto* point = lilv_nodes_get (nodes, i);
            auto* labelNode = lilv_world_get (world, point, label, nullptr);
            auto* valueNode = lilv_world_get (world, point, value, nullptr);
            // lilv_world_get gives null where a point has no such property. That point is left
            // out, so its label is missing when the caller compares the maps.
            if (labelNode != nullptr && valueNode != nullptr)
                points[lilv_node_as_string (labelNode)] = lilv_node_as_float (valueNode);
            lilv_node_free (labelNode);
            lilv_node_free (valueNode);
        }

        lilv_nodes_free (nodes);
        for (auto* node : { parameter, scalePoint, label, value })
            lilv_node_free (node);
        return points;
    }
};
} // namespace

TEST_F (Lv2Bundle, IsAModulatorByItsMaintainerUnderItsOwnName)
{
    auto* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "Ferrolume");
    lilv_node_free (name);

    // The class and its URI are borrowed from the world and must not be freed, unlike the name and
    // author nodes around them.
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (lilv_plugin_get_class (plugin))),
                  (juce::String (lv2Core) + "ModulatorPlugin").toRawUTF8());

    auto* author = lilv_plugin_get_author_name (plugin);
    ASSERT_NE (author, nullptr);
    EXPECT_STREQ (lilv_node_as_string (author), "Quorvane");
    lilv_node_free (author);
    // No e-mail and no home page: neither may point at the description file itself.
    EXPECT_EQ (lilv_plugin_get_author_email (plugin), nullptr);
    EXPECT_EQ (lilv_plugin_get_author_homepage (plugin), nullptr);
}

TEST_F (Lv2Bundle, EveryDescriptionUsesTheOneUri)
{
    const juce::File bundle (juce::String (FERROLUME_LV2_BUNDLE_PARENT) + "/Ferrolume.lv2");
    const auto files = bundle.findChildFiles (juce::File::findFiles, false, "*.ttl");
    // Keeps the loop below from passing merely because no files, or too few, were found.
    ASSERT_GE (files.size(), 4);

    // Works on raw lines: a subject is recognised by an angle bracket in the first column, so
    // indented lines and prefix declarations are passed over.
    for (const auto& file : files)
    {
        const auto text = file.loadFileAsString();
        EXPECT_FALSE (text.contains ("http://quorvane") || text.contains ("https://quorvane")) << file.getFileName();

        // Every subject this bundle describes is the plug-in, or a part of it under its URI.
        for (const auto& line : juce::StringArray::fromLines (text))
            if (line.startsWith ("<") && ! line.startsWith ("<http://lv2plug.in/"))
                EXPECT_TRUE (line.startsWith (juce::String ("<") + FERROLUME_LV2_URI)) << file.getFileName() << ": " << line;
    }
}

TEST_F (Lv2Bundle, ChoiceLabelsCarryTheValuesThePlugInTakes)
{
    for (const auto& entry : tessaryParameterTable)
    {
        if (entry.choices == nullptr && ! entry.isBool)
            continue;

        // A label's position is its expected value: choices "A,B,C" would give A = 0, B = 1 and C
        // = 2, and a switch gives Off = 0 and On = 1. Tokens are not trimmed, so spaces count in
        // the comparison.
        const auto labels = entry.isBool ? juce::StringArray { "Off", "On" } : juce::StringArray::fromTokens (entry.choices, ",", {});
        std::map<juce::String, float> expected;
        for (int i = 0; i < labels.size(); ++i)
            expected[labels[i]] = static_cast<float> (i);

        // Whole maps are compared, so an extra scale point fails as well as a missing or
        // misnumbered one.
        EXPECT_EQ (scalePoints (entry.id), expected) << entry.id;
    }
}

TEST_F (Lv2Bundle, ListsEveryFactoryPresetByNameAndNoUnnamedOne)
{
    auto* presetClass = uri_ ("http://lv2plug.in/ns/ext/presets#Preset");
    auto* presets = lilv_plugin_get_related (plugin, presetClass);

    // A multiset keeps repeats, so a preset name listed twice does not pass for one listed once.
    std::multiset<juce::String> labels;
    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // The preset's own description file has to be loaded before the label query, since the
        // manifest may only point to it.
        lilv_world_load_resource (world, preset);
        const auto names = valuesOf (preset, rdfsLabel);
        // Not fatal: an unnamed preset is reported by its URI here, and the remaining presets are
        // still read.
        EXPECT_EQ (names.size(), 1u) << lilv_node_as_uri (preset);
        for (const auto& n : names)
            labels.insert (n);
    }
    lilv_nodes_free (presets);
    lilv_node_free (presetClass);

    std::multiset<juce::String> expected;
    for (const auto& preset : tessaryFactoryPresets())
        expected.insert (preset.name);
    EXPECT_EQ (labels, expected);
}

TEST_F (Lv2Bundle, ChoicesAreWholeNumbersAndTheSwitchABooleanSoHostsOfferListsAndSwitches)
{
    const juce::String atom ("http://lv2plug.in/ns/ext/atom#");
    for (const auto& entry : tessaryParameterTable)
    {
        auto* parameter = uri_ (juce::String (FERROLUME_LV2_URI) + ":" + entry.id);
        const auto range = valuesOf (parameter, "http://www.w3.org/2000/01/rdf-schema#range");
        const auto properties = valuesOf (parameter, (juce::String (lv2Core) + "portProperty").toRawUTF8());
        // The node can go now, as both vectors hold copies of the text.
        lilv_node_free (parameter);
        const auto has = [&properties] (const char* name) {
            return std::find (properties.begin(), properties.end(), juce::String (lv2Core) + name) != properties.end();
        };

        // The switch is tested first, so an entry marked as a boolean expects Bool whether or not
        // it has choices.
        const auto expectedRange = entry.isBool ? "Bool" : (entry.choices != nullptr ? "Int" : "Float");
        // Comparing with a one-element vector also demands that exactly one range is declared.
        EXPECT_EQ (range, std::vector<juce::String> { atom + expectedRange }) << entry.id;
        // A switch counts as an enumeration too, because it has the scale points Off and On. So a
        // switch without choices expects enumeration and toggled, a choice list enumeration and
        // integer, and a continuous parameter none of the three.
        EXPECT_EQ (has ("enumeration"), entry.isBool || entry.choices != nullptr) << entry.id;
        EXPECT_EQ (has ("integer"), entry.choices != nullptr) << entry.id;
        EXPECT_EQ (has ("toggled"), entry.isBool) << entry.id;
    }
}
