#pragma once

// Hosts give the plug-in its block lengths (and other whole numbers) as LV2 options, each an atom
// type and a size. JUCE's LV2 client takes a whole number only as a 4-byte atom:Int or an 8-byte
// atom:Long and refuses to start without its maximum block length; some hosts send an 8-byte
// atom:Int (Audacity 3.2) or a 4-byte atom:Long. This gives JUCE the host's options with every such
// number that JUCE would not read as an 8-byte atom:Long, which it does.

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <vector>

class Lv2IntegerOptions
{
public:
    /** The host's options (ended by an option without a value), read through its map. */
    Lv2IntegerOptions (const LV2_Options_Option* hostOptions, const LV2_URID_Map& map);

    /** The options as JUCE reads them, ended as the host's were; valid while this lives. */
    const LV2_Options_Option* options() const { return rewritten.data(); }

    /** The host's features with the options feature (if any) handing on options(); valid while
        this lives, and ended by a null pointer. */
    const LV2_Feature* const* features (const LV2_Feature* const* hostFeatures);

private:
    std::vector<LV2_Options_Option> rewritten;
    std::vector<std::int64_t> values;
    LV2_Feature optionsFeature {};
    std::vector<const LV2_Feature*> featureList;
};
