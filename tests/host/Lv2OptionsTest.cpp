// The block lengths a host gives the LV2 plug-in as options, in the forms hosts send them: JUCE's
// client reads a whole number only as a 4-byte atom:Int or an 8-byte atom:Long, and Audacity 3.2
// sends 8-byte atom:Ints, which made the plug-in refuse to start there. Every whole-number form is
// read with its value; what is not a whole number is handed on as it is.

#include "framework/lv2/Lv2IntegerOptions.h"
#include "host/Lv2PortConnection.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
/** A URID map of the test's own. */
struct UridMap
{
    LV2_URID urid (const char* uri)
    {
        const auto [entry, added] = uris.emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
        return entry->second;
    }

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->urid (uri); }

    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map feature { this, map };
};

/** A whole number as a host may send it: its atom type, its size, and its bytes. */
struct OptionForm
{
    const char* name;
    const char* type;
    std::uint32_t size;
};

const OptionForm forms[] = {
    { "Int4", LV2_ATOM__Int, 4 },   // what LV2 means by atom:Int, and JUCE reads
    { "Int8", LV2_ATOM__Int, 8 },   // Audacity 3.2
    { "Long8", LV2_ATOM__Long, 8 }, // what LV2 means by atom:Long, and JUCE reads
    { "Long4", LV2_ATOM__Long, 4 },
};

void PrintTo (const OptionForm& form, std::ostream* os) { *os << form.name; }

/** The bytes of @p value in the size given, as a little-endian host writes them. */
std::vector<std::uint8_t> bytesOf (std::int64_t value, std::uint32_t size)
{
    std::vector<std::uint8_t> bytes (size);
    if (size == sizeof (std::int32_t))
    {
        const auto narrow = static_cast<std::int32_t> (value);
        std::memcpy (bytes.data(), &narrow, size);
    }
    else
    {
        std::memcpy (bytes.data(), &value, size);
    }
    return bytes;
}

class BlockLengthOption : public testing::TestWithParam<OptionForm>
{
};
} // namespace

TEST_P (BlockLengthOption, ReachesJuceWithItsValueAndNothingElseChanges)
{
    const auto& form = GetParam();
    UridMap uris;
    const auto blockLength = bytesOf (1024, form.size);
    const float scale = 1.5f;
    const LV2_Options_Option hostOptions[] {
        { LV2_OPTIONS_INSTANCE, 0, uris.urid (LV2_BUF_SIZE__maxBlockLength), form.size, uris.urid (form.type), blockLength.data() },
        { LV2_OPTIONS_INSTANCE, 0, uris.urid ("urn:example:scale"), sizeof (float), uris.urid (LV2_ATOM__Float), &scale },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };

    Lv2IntegerOptions options (hostOptions, uris.feature);
    const auto* read = options.options();

    // JUCE's forms reach it as they are; the others as an 8-byte atom:Long of the same value.
    const auto isJuceForm = std::string (form.name) == "Int4" || std::string (form.name) == "Long8";
    if (isJuceForm)
    {
        EXPECT_EQ (read[0].type, hostOptions[0].type);
        EXPECT_EQ (read[0].size, hostOptions[0].size);
        EXPECT_EQ (std::memcmp (read[0].value, blockLength.data(), form.size), 0);
    }
    else
    {
        ASSERT_EQ (read[0].type, uris.urid (LV2_ATOM__Long));
        ASSERT_EQ (read[0].size, sizeof (std::int64_t));
        std::int64_t value = 0;
        std::memcpy (&value, read[0].value, sizeof (value));
        EXPECT_EQ (value, 1024);
    }
    EXPECT_EQ (read[0].key, hostOptions[0].key);

    EXPECT_EQ (read[1].type, uris.urid (LV2_ATOM__Float));
    EXPECT_EQ (read[1].value, &scale);
    EXPECT_EQ (read[2].value, nullptr);

    // The options feature hands on the rewritten options; the other features are the host's own.
    const LV2_Feature mapFeature { LV2_URID__map, &uris.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (hostOptions) };
    const LV2_Feature* hostFeatures[] { &mapFeature, &optionsFeature, nullptr };
    const auto* const* features = options.features (hostFeatures);
    EXPECT_EQ (features[0], &mapFeature);
    ASSERT_NE (features[1], nullptr);
    EXPECT_STREQ (features[1]->URI, LV2_OPTIONS__options);
    EXPECT_EQ (features[1]->data, read);
    EXPECT_EQ (features[2], nullptr);
}

// The built plug-in, on Debian's lilv, starts and plays a block with the maximum block length in
// each form.
TEST_P (BlockLengthOption, TheBuiltPluginStartsAndPlays)
{
    const auto& form = GetParam();
    UridMap uris;
    constexpr int blockSize = 256;
    const auto blockLength = bytesOf (blockSize, form.size);

    auto* world = lilv_world_new();
    auto* path = lilv_new_string (world, FERROLUME_LV2_BUNDLE_PARENT);
    lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free (path);
    lilv_world_load_all (world);
    auto* uri = lilv_new_uri (world, FERROLUME_LV2_URI);
    const auto* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    lilv_node_free (uri);
    ASSERT_NE (plugin, nullptr);

    const LV2_Options_Option options[] {
        { LV2_OPTIONS_INSTANCE, 0, uris.urid (LV2_BUF_SIZE__maxBlockLength), form.size, uris.urid (form.type), blockLength.data() },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    const LV2_Feature mapFeature { LV2_URID__map, &uris.feature };
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
    const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    auto* instance = lilv_plugin_instantiate (plugin, 48000.0, features);
    ASSERT_NE (instance, nullptr) << form.name << ": the plug-in refused to start";

    // Audio in and out, an empty event sequence in, room for events out.
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        in.setSample (0, i, std::sin (0.05f * static_cast<float> (i)));
        in.setSample (1, i, 0.5f);
    }
    std::vector<std::uint64_t> eventsIn (64), eventsOut (1024);
    auto* sequenceIn = reinterpret_cast<LV2_Atom_Sequence*> (eventsIn.data());
    *sequenceIn = { { sizeof (LV2_Atom_Sequence_Body), uris.urid (LV2_ATOM__Sequence) }, { 0, 0 } };

    std::vector<float> controls;
    eventsOut[0] = eventsOut.size() * sizeof (std::uint64_t) - sizeof (LV2_Atom);
    connectLv2Ports (world, plugin, instance, in, out, eventsIn.data(), eventsOut.data(), controls);

    lilv_instance_activate (instance);
    lilv_instance_run (instance, blockSize);
    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    lilv_world_free (world);

    EXPECT_GT (out.getMagnitude (0, blockSize), 0.0f) << "the plug-in played nothing";
}

INSTANTIATE_TEST_SUITE_P (Forms, BlockLengthOption, testing::ValuesIn (forms),
                          [] (const testing::TestParamInfo<OptionForm>& info) { return std::string (info.param.name); });
