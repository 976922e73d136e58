// The factory preset table and the .vstpreset files made from it: names a file system and a
// preset browser take, values the plug-in accepts, and the documented file layout byte by byte.

#include "FactoryPresetFiles.h"
#include "Lv2Presets.h"
#include "VstPresetFile.h"
#include "host/ProductVst3Identity.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Reads a little-endian value on any platform. The offset is not checked against the block's size,
// so callers establish the size first; the same holds for the two helpers below.
juce::int32 int32At (const juce::MemoryBlock& bytes, size_t offset)
{
    return static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + offset));
}

juce::int64 int64At (const juce::MemoryBlock& bytes, size_t offset)
{
    return static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (bytes.getData()) + offset));
}

// Takes at most length characters and ends early at a zero byte.
juce::String textAt (const juce::MemoryBlock& bytes, size_t offset, size_t length)
{
    return juce::String (static_cast<const char*> (bytes.getData()) + offset, length);
}

// A file that cannot be read gives an empty block, not an error, so callers assert on the size
// before they look inside.
juce::MemoryBlock generatedFile (const TessaryPreset& preset)
{
    juce::MemoryBlock bytes;
    juce::File (FERROLUME_VST3_PRESETS_DIR).getChildFile (factoryPresetFiles::vst3FileNameFor (preset)).loadFileAsData (bytes);
    return bytes;
}
} // namespace

TEST (FactoryPresets, TheTableCoversTheModesWithUniqueNamesAndValidValues)
{
    std::set<juce::String> names;
    std::set<juce::String> modes;

    for (const auto& preset : tessaryFactoryPresets())
    {
        const juce::String name (preset.name);
        // Names are compared in lower case because the lookup ignores case: "Slow Shimmer" and
        // "slow shimmer" would be one preset to it.
        EXPECT_TRUE (names.insert (name.toLowerCase()).second) << "two presets named " << name;
        EXPECT_TRUE (name.isNotEmpty() && name.length() <= 24) << name;
        EXPECT_TRUE (name.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -")) << name;
        // The character set above allows spaces, so one at either end has to be ruled out
        // separately.
        EXPECT_EQ (name, name.trim()) << name;
        EXPECT_TRUE (juce::String (preset.description).isNotEmpty()) << name;
        EXPECT_FALSE (juce::String (preset.description).containsAnyOf ("\r\n|")) << name;

        const auto settings = preset.settings();
        ASSERT_TRUE (settings.has_value()) << name << ": a label names no choice";
        for (const auto value : { preset.rate, preset.depth, preset.pattern, preset.mix })
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << name;
        // Collected over the whole table and compared as a set below: each of the three modes must
        // occur at least once, and no other label may.
        modes.insert (preset.mode);
    }

    EXPECT_GE (names.size(), 16u);
    EXPECT_EQ (modes, (std::set<juce::String> { "Binary", "Analytical", "Difference" }));
}

TEST (FactoryPresets, LookUpByNameIgnoresCaseAndLabelsResolveToChoiceIndices)
{
    ASSERT_NE (findTessaryFactoryPreset ("SLOW shimmer"), nullptr);
    EXPECT_STREQ (findTessaryFactoryPreset ("SLOW shimmer")->name, "Slow Shimmer");
    // Only case is ignored; a trailing space makes it a different name.
    EXPECT_EQ (findTessaryFactoryPreset ("Slow Shimmer "), nullptr);
    EXPECT_EQ (findTessaryFactoryPreset (""), nullptr);

    // The result is the position in the list of choices, not the number on the label: "16" is the
    // fifth choice and gives 4.
    EXPECT_EQ (tessaryChoiceIndex (TessaryParameter::steps, "1"), 0);
    EXPECT_EQ (tessaryChoiceIndex (TessaryParameter::steps, "16"), 4);
    EXPECT_EQ (tessaryChoiceIndex (TessaryParameter::mode, "Difference"), 2);
    EXPECT_EQ (tessaryChoiceIndex (TessaryParameter::steps, "6"), std::nullopt);
    // The label must match one whole choice, so text that runs across two neighbouring labels
    // finds nothing. The rate below has no choices, so even "1" gives none.
    EXPECT_EQ (tessaryChoiceIndex (TessaryParameter::steps, "1,2"), std::nullopt);
    EXPECT_EQ (tessaryChoiceIndex (TessaryParameter::rate, "1"), std::nullopt);
}

TEST (FactoryPresets, EveryFileFollowsTheDocumentedLayoutFieldByField)
{
    for (const auto& preset : tessaryFactoryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto bytes = generatedFile (preset);
        // The header takes 4 + 4 + 32 + 8 = 48 bytes, so a longer file makes the fixed-offset
        // reads below valid.
        ASSERT_GT (bytes.getSize(), 48u);

        // Header: "VST3", version 1, the processor class as 32 ASCII hex digits, the list's offset.
        EXPECT_EQ (textAt (bytes, 0, 4), "VST3");
        EXPECT_EQ (int32At (bytes, 4), 1);
        EXPECT_EQ (textAt (bytes, 8, 32), productVst3::componentClass);
        const auto listOffset = int64At (bytes, 40);

        // The chunk list closes the file: "List", two entries of (ID, offset, size).
        ASSERT_EQ (static_cast<juce::int64> (bytes.getSize()), listOffset + 8 + 2 * 20);
        EXPECT_EQ (textAt (bytes, static_cast<size_t> (listOffset), 4), "List");
        EXPECT_EQ (int32At (bytes, static_cast<size_t> (listOffset) + 4), 2);

        // Start of entry i: its ID is at +0, the chunk's offset at +4 and the chunk's size at +12.
        // Entry 1 begins 28 bytes into the list.
        const auto entry = [&] (int i) { return static_cast<size_t> (listOffset) + 8 + static_cast<size_t> (i) * 20; };
        EXPECT_EQ (textAt (bytes, entry (0), 4), "Comp");
        EXPECT_EQ (int64At (bytes, entry (0) + 4), 48);
        const auto componentSize = int64At (bytes, entry (0) + 12);
        EXPECT_EQ (textAt (bytes, entry (1), 4), "Info");
        EXPECT_EQ (int64At (bytes, entry (1) + 4), 48 + componentSize);
        const auto infoSize = int64At (bytes, entry (1) + 12);
        // Together with the two offsets above this leaves no gap or overlap: a component of 100
        // bytes would put the meta information at 148, and that must end exactly where the list
        // begins.
        EXPECT_EQ (48 + componentSize + infoSize, listOffset);

        // The component chunk holds the processor's own block first, which the built-in processor of
        // the render tool takes from it. (That the whole chunk is what the bundle saves, the VST3
        // host test shows.)
        const juce::MemoryBlock component (static_cast<const char*> (bytes.getData()) + 48, static_cast<size_t> (componentSize));
        EXPECT_EQ (factoryPresetFiles::processorStateWithin (component), factoryPresetFiles::processorStateFor (*preset.settings()));

        // The meta information: attributes hosts list presets by.
        const auto xml = juce::parseXML (textAt (bytes, static_cast<size_t> (48 + componentSize), static_cast<size_t> (infoSize)));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("MetaInfo"));
        // Looking up an absent attribute yields an empty string, so a missing one fails its
        // comparison below like a wrong one.
        std::map<juce::String, juce::String> attributes;
        for (const auto* attribute : xml->getChildWithTagNameIterator ("Attr"))
            attributes[attribute->getStringAttribute ("id")] = attribute->getStringAttribute ("value");
        EXPECT_EQ (attributes["MediaType"], "VstPreset");
        EXPECT_EQ (attributes["PlugInName"], "Ferrolume");
        EXPECT_EQ (attributes["PlugInCategory"], "Fx|Modulation");
        EXPECT_EQ (attributes["Name"], preset.name);
        EXPECT_EQ (attributes["MediaComment"], preset.description);
    }
}

TEST (FactoryPresets, DamagedOrForeignFilesAreRefusedWithTheReason)
{
    const auto good = generatedFile (tessaryFactoryPresets().front());
    // Large enough for the cuts and overwrites at fixed offsets to fall within the file.
    ASSERT_GT (good.getSize(), 200u);
    const auto cut = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };
    // Overwrites as many bytes as the text has before its terminator and keeps the file's size.
    // "\x02" at offset 4 thus changes only the low byte of the version, from 1 to 2.
    const auto changed = [&good] (size_t offset, const char* text) {
        auto copy = good;
        copy.copyFrom (text, static_cast<int> (offset), std::strlen (text));
        return copy;
    };
    const auto listOffset = static_cast<size_t> (int64At (good, 40));

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        // A fragment the reported reason must contain, so that a file refused for some other cause
        // does not pass.
        const char* problem;
    };
    // Each case breaks one thing. The plain text is 49 bytes, longer than the header, so its
    // content is at fault and not its length. The cut at listOffset + 20 keeps the list's 8-byte
    // head and 12 bytes of the first entry. Three 0xff bytes in the low end of that entry's size
    // make it at least 16777215.
    const Case cases[] = {
        { "empty", {}, "not a VST3 preset" },
        { "text", juce::MemoryBlock ("these are not preset bytes at all, not even close", 49), "not a VST3 preset" },
        { "header only in part", cut (30), "truncated" },
        { "no chunk list", cut (listOffset), "truncated" },
        { "half a chunk list", cut (listOffset + 20), "truncated" },
        { "another version", changed (4, "\x02"), "format version" },
        { "another plug-in", changed (8, "0123456789ABCDEF0123456789ABCDEF"), "another plug-in" },
        { "no list where the header points", changed (listOffset, "Lost"), "no chunk list" },
        { "a chunk past the end", changed (listOffset + 8 + 12, "\xff\xff\xff"), "beyond the end" },
        { "no component chunk", changed (listOffset + 8, "Cont"), "without a component state" },
    };

    juce::String problem;
    // The unchanged file must be accepted first, or the refusals below would prove nothing.
    ASSERT_TRUE (vstPresetFile::read (good, productVst3::componentClass, problem).has_value()) << problem;

    for (const auto& c : cases)
    {
        // Cleared for each case, so that a reason left by the one before cannot satisfy the check.
        problem = {};
        EXPECT_FALSE (vstPresetFile::read (c.bytes, productVst3::componentClass, problem).has_value()) << c.what;
        EXPECT_TRUE (problem.contains (c.problem)) << c.what << " said: " << problem;
    }
}

TEST (Lv2Presets, FileThePlugInUnderItsClassAndListEveryPresetOnceHoweverOftenTheBuildRuns)
{
    // The plug-in and an unrelated statement as JUCE writes them into manifest.ttl.
    const juce::String written = "<urn:x>\n\ta lv2:Plugin ;\n\tlv2:binary <x.so> .\n\n<urn:x:other>\n\ta lv2:Plugin ;\n";

    const auto once = lv2Presets::withFactoryPresets (lv2Presets::withPluginClass (written), "urn:x", "presets.ttl");
    EXPECT_TRUE (once.startsWith ("<urn:x>\n\ta lv2:Plugin , lv2:ModulatorPlugin ;\n\tlv2:binary <x.so> .\n"));
    for (const auto& preset : tessaryFactoryPresets())
    {
        const auto subject = "<" + lv2Presets::presetUri ("urn:x", preset) + ">\n\ta pset:Preset ;";
        // Equal first and last positions rule out a second copy, but they are also equal, at -1,
        // when the preset is absent; the next check excludes that.
        EXPECT_EQ (once.indexOf (subject), once.lastIndexOf (subject)) << preset.name;
        EXPECT_GE (once.indexOf (subject), 0) << preset.name;
    }

    // Both steps run again on their own output must return it unchanged, with neither the class
    // nor the presets added twice.
    EXPECT_EQ (lv2Presets::withFactoryPresets (lv2Presets::withPluginClass (once), "urn:x", "presets.ttl"), once);
}
