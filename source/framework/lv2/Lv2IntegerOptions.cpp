/*
 * Copies the host's option list and rewrites, as 8-byte atom:Long values held by this object, the
 * whole numbers whose atom type and size disagree. The constructor does all the rewriting;
 * features() then swaps the host's options entry for one that points at the copy. Values that
 * needed no rewriting still point into the host's memory.
 */
#include "framework/lv2/Lv2IntegerOptions.h"

#include <lv2/atom/atom.h>

#include <cstring>

Lv2IntegerOptions::Lv2IntegerOptions (const LV2_Options_Option* hostOptions, const LV2_URID_Map& map)
{
    const auto atomInt = map.map (map.handle, LV2_ATOM__Int);
    const auto atomLong = map.map (map.handle, LV2_ATOM__Long);

    for (auto* option = hostOptions; option != nullptr && option->value != nullptr; ++option)
        rewritten.push_back (*option);

    // Every value the rewritten options point to lives here; reserved first, so none moves.
    values.reserve (rewritten.size());

    for (auto& option : rewritten)
    {
        const auto isWholeNumber = option.type == atomInt || option.type == atomLong;
        const auto isJuceForm = (option.type == atomInt && option.size == sizeof (std::int32_t))
                                || (option.type == atomLong && option.size == sizeof (std::int64_t));

        // An 8-byte atom:Int or a 4-byte atom:Long goes on from here; a 4-byte atom:Int, a float
        // or a 2-byte number stays as it came.
        if (! isWholeNumber || isJuceForm || (option.size != sizeof (std::int32_t) && option.size != sizeof (std::int64_t)))
            continue;

        std::int64_t value = 0;
        if (option.size == sizeof (std::int64_t))
        {
            std::memcpy (&value, option.value, sizeof (value));
        }
        else
        {
            // Going through a signed 32-bit number keeps the sign: four 0xff bytes become -1, not
            // 4294967295.
            std::int32_t narrow = 0;
            std::memcpy (&narrow, option.value, sizeof (narrow));
            value = narrow;
        }

        values.push_back (value);
        option.type = atomLong;
        option.size = sizeof (std::int64_t);
        option.value = &values.back();
    }

    rewritten.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
}

const LV2_Feature* const* Lv2IntegerOptions::features (const LV2_Feature* const* hostFeatures)
{
    optionsFeature = { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options()) };
    // A further call rebuilds the list, so the array returned earlier must no longer be used.
    featureList.clear();

    for (auto* const* feature = hostFeatures; feature != nullptr && *feature != nullptr; ++feature)
        featureList.push_back (std::strcmp ((*feature)->URI, LV2_OPTIONS__options) == 0 ? &optionsFeature : *feature);

    featureList.push_back (nullptr);
    return featureList.data();
}
