// The song position that the LV2 module supplies to JUCE's client from a host's bar and beat:
// the arithmetic for a table of time signatures and places in a block, and what the supplement
// does to a sequence (adds the running beat once, leaves everything else as the host sent it).

#include "framework/lv2/Lv2SongPosition.h"
#include "framework/lv2/Lv2AtomUtilities.h"

#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
struct UriMap
{
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map map { this, [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UriMap*> (handle)->urid (uri); } };

    LV2_URID urid (const char* uri)
    {
        return uris.emplace (uri, static_cast<LV2_URID> (uris.size() + 1)).first->second;
    }
};

struct PositionCase
{
    const char* name;
    Lv2PositionFields fields;
    std::int64_t eventFrame;
    std::optional<double> quarters;
};

constexpr double rate = 48000.0;
const auto none = std::nullopt;
} // namespace

TEST (Lv2SongPosition, QuarterNotesFromBarAndBeat)
{
    const PositionCase cases[] {
        { "song start", { 0.0, 0.0, none, 4.0, 4.0, 120.0, 1.0 }, 0, 0.0 },
        { "bar 5, beat 1.5 of four", { 5.0, 1.5, none, 4.0, 4.0, 120.0, 1.0 }, 0, 21.5 },
        { "three quarters to the bar", { 2.0, 1.0, none, 4.0, 3.0, 96.0, 1.0 }, 0, 7.0 },
        { "six eighths to the bar", { 1.0, 3.0, none, 8.0, 6.0, 120.0, 1.0 }, 0, 4.5 },
        { "no beat unit: quarters", { 1.0, 0.0, none, none, 4.0, 120.0, 1.0 }, 0, 4.0 },
        // 24000 frames into the block at 120 bpm is one quarter note: the block began one earlier.
        { "given mid-block while playing", { 1.0, 0.0, none, 4.0, 4.0, 120.0, 1.0 }, 24000, 3.0 },
        { "given mid-block while stopped", { 1.0, 0.0, none, 4.0, 4.0, 120.0, 0.0 }, 24000, 4.0 },
        { "no bar", { none, 1.0, none, 4.0, 4.0, 120.0, 1.0 }, 0, none },
        { "no beat in the bar", { 1.0, none, none, 4.0, 4.0, 120.0, 1.0 }, 0, none },
        { "no bar length", { 1.0, 1.0, none, 4.0, none, 120.0, 1.0 }, 0, none },
        { "a bar of no beats", { 1.0, 1.0, none, 4.0, 0.0, 120.0, 1.0 }, 0, none },
        { "a negative beat unit", { 1.0, 1.0, none, -4.0, 4.0, 120.0, 1.0 }, 0, none },
        { "a bar too far for a double", { 1.0e308, 1.0, none, 4.0, 1.0e308, 120.0, 1.0 }, 0, none },
    };

    for (const auto& c : cases)
    {
        const auto quarters = quartersFromBarAndBeat (c.fields, c.eventFrame, rate);
        ASSERT_EQ (quarters.has_value(), c.quarters.has_value()) << c.name;
        if (quarters)
            EXPECT_DOUBLE_EQ (*quarters, *c.quarters) << c.name;
    }
}

class Lv2SongPositionSupplementTest : public testing::Test
{
protected:
    UriMap uris;
    LV2_Atom_Forge forge {};
    std::vector<std::uint64_t> buffer = std::vector<std::uint64_t> (512);

    void SetUp() override { lv2_atom_forge_init (&forge, &uris.map); }

    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (buffer.data()); }

    /** A sequence of: a parameter change, then a position (with or without the running beat),
        then another parameter change, as a host writes them. */
    LV2_Atom_Sequence* write (bool withBeat, float barBeat = 1.5f)
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffer.data()), buffer.size() * sizeof (std::uint64_t));
        LV2_Atom_Forge_Frame frame, object;
        lv2_atom_forge_sequence_head (&forge, &frame, 0);
        parameterChange (0, 0.25f);

        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, uris.urid (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, uris.urid (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, 1.0f);
        lv2_atom_forge_key (&forge, uris.urid (LV2_TIME__bar));
        lv2_atom_forge_long (&forge, 5);
        lv2_atom_forge_key (&forge, uris.urid (LV2_TIME__barBeat));
        lv2_atom_forge_float (&forge, barBeat);
        lv2_atom_forge_key (&forge, uris.urid (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, 4.0f);
        lv2_atom_forge_key (&forge, uris.urid (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, 4);
        if (withBeat)
        {
            lv2_atom_forge_key (&forge, uris.urid (LV2_TIME__beat));
            lv2_atom_forge_double (&forge, 99.0);
        }
        lv2_atom_forge_pop (&forge, &object);

        parameterChange (10, 0.75f);
        lv2_atom_forge_pop (&forge, &frame);
        return sequence();
    }

    void parameterChange (std::int64_t time, float value)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, time);
        lv2_atom_forge_object (&forge, &object, 0, uris.urid (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, uris.urid (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, uris.urid ("urn:test:rate"));
        lv2_atom_forge_key (&forge, uris.urid (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }

    /** Every event's time and body type, and the running beat of each position. */
    std::vector<std::pair<std::int64_t, std::optional<double>>> readBack (const LV2_Atom_Sequence* events)
    {
        const Lv2SongPositionUrids urids (uris.map);
        std::vector<std::pair<std::int64_t, std::optional<double>>> seen;
        LV2_ATOM_SEQUENCE_FOREACH (events, event)
        {
            std::optional<double> beat;
            const auto& object = reinterpret_cast<const LV2_Atom_Object&> (event->body);
            if (object.body.otype == urids.timePosition)
                beat = readPositionFields (object, urids).beat;
            seen.emplace_back (event->time.frames, beat);
        }
        return seen;
    }
};

TEST_F (Lv2SongPositionSupplementTest, AddsTheRunningBeatToAPositionThatLacksIt)
{
    Lv2SongPositionSupplement supplement (uris.map, 48000.0);
    const auto* host = write (false);
    const auto* seen = supplement.supplement (host);

    ASSERT_NE (seen, host);
    const auto events = readBack (seen);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_FALSE (events[0].second.has_value());
    ASSERT_TRUE (events[1].second.has_value());
    EXPECT_DOUBLE_EQ (*events[1].second, 21.5);
    EXPECT_EQ (events[2].first, 10);

    // The position's other fields, and the changes around it, are the host's.
    const Lv2SongPositionUrids urids (uris.map);
    const auto* position = lv2_atom_sequence_next (lv2_atom_sequence_begin (&seen->body));
    const auto fields = readPositionFields (reinterpret_cast<const LV2_Atom_Object&> (position->body), urids);
    EXPECT_EQ (fields.bar, 5.0);
    EXPECT_EQ (fields.barBeat, 1.5);
    EXPECT_EQ (fields.speed, 1.0);
    const auto* last = lv2_atom_sequence_next (position);
    float value = 0.0f;
    const LV2_Atom* valueAtom = nullptr;
    lv2_atom_object_get (reinterpret_cast<const LV2_Atom_Object*> (&last->body), uris.urid (LV2_PATCH__value), &valueAtom, 0);
    ASSERT_NE (valueAtom, nullptr);
    value = reinterpret_cast<const LV2_Atom_Float*> (valueAtom)->body;
    EXPECT_EQ (value, 0.75f);
}

TEST_F (Lv2SongPositionSupplementTest, HandsOnWhatNeedsNothingOrDoesNotFit)
{
    Lv2SongPositionSupplement roomy (uris.map, 48000.0);
    const auto* withBeat = write (true);
    EXPECT_EQ (roomy.supplement (withBeat), withBeat) << "a host's own running beat stays";
    EXPECT_EQ (roomy.supplement (nullptr), nullptr);

    Lv2SongPositionSupplement cramped (uris.map, 48000.0, 64);
    const auto* without = write (false);
    EXPECT_EQ (cramped.supplement (without), without) << "too long for the space: as the host sent it";

    // A position whose beat in the bar is not a number gets no running beat.
    const auto* notANumber = write (false, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (roomy.supplement (notANumber), notANumber);
}

TEST_F (Lv2SongPositionSupplementTest, ReadsNoFurtherThanTheSizesItIsGiven)
{
    Lv2SongPositionSupplement supplement (uris.map, 48000.0);
    write (false);

    // Every length of the sequence, cut short at each byte: never read past it, never a beat
    // from a position cut in half.
    const auto fullSize = sequence()->atom.size;
    for (std::uint32_t size = 0; size <= fullSize; ++size)
    {
        std::vector<std::uint64_t> copy (buffer);
        auto* cut = reinterpret_cast<LV2_Atom_Sequence*> (copy.data());
        cut->atom.size = size;
        // Garbage beyond the cut.
        auto* bytes = reinterpret_cast<std::uint8_t*> (copy.data());
        for (auto i = sizeof (LV2_Atom) + size; i < copy.size() * sizeof (std::uint64_t); ++i)
            bytes[i] = 0xff;
        const auto* seen = supplement.supplement (cut);
        ASSERT_NE (seen, nullptr);
        EXPECT_LE (seen->atom.size, fullSize + 32u);
    }
}
