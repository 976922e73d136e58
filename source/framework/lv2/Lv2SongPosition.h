#pragma once

// LV2 hosts describe the song position in a time:Position object on the plug-in's event input.
// Many (Ardour, jalv, any host on JACK's transport) give it as a bar and a beat within the bar,
// without the running beat number (time:beat) that JUCE's LV2 client reads as the position; the
// plug-in then sees a tempo and a playing transport but no position, and a clock that follows the
// song cannot lock to it. Some send the object only when the transport or the tempo changes (the
// plug-in runs on between them), others in every block (Ardour while it exports, its beat rounded to
// 1/1920). This supplies the running position from what the host gave.

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/** The URIDs the supplement reads and writes, mapped once through the host's map. */
struct Lv2SongPositionUrids
{
    explicit Lv2SongPositionUrids (const LV2_URID_Map& map);

    LV2_URID atomBlank, atomObject, atomInt, atomLong, atomFloat, atomDouble, atomFrameTime;
    LV2_URID timePosition, timeBar, timeBarBeat, timeBeat, timeBeatUnit, timeBeatsPerBar,
        timeBeatsPerMinute, timeSpeed;
};

/** What a time:Position object says, as numbers; a field the host left out (or gave as another
    kind of atom, or as a value that is not finite) is absent. */
struct Lv2PositionFields
{
    std::optional<double> bar, barBeat, beat, beatUnit, beatsPerBar, beatsPerMinute, speed;
};

Lv2PositionFields readPositionFields (const LV2_Atom_Object& object, const Lv2SongPositionUrids& urids) noexcept;

/** The song position in quarter notes at the first sample of the block, from a position given at
    frame @p eventFrame of the block as a bar and a beat within it (beats of the time signature's
    beat unit, a quarter when the host does not say). Absent without a bar, a beat in the bar and
    the bar's length, or with a bar length or beat unit that is not positive. While the transport
    moves, the position is taken back from the event to the block's start at the given tempo. */
std::optional<double> quartersFromBarAndBeat (const Lv2PositionFields& fields, std::int64_t eventFrame, double sampleRate) noexcept;

/** Copies a host's event sequence, adding to every time:Position object that gives a bar and a
    beat in it but no running beat the running position in quarter notes (as time:beat, an
    atom:Double), so that JUCE's client reads the song position. The space is reserved once, when
    made; a sequence that would not fit is handed on as the host gave it. Nothing allocates,
    locks or waits after construction. */
class Lv2SongPositionSupplement
{
public:
    Lv2SongPositionSupplement (const LV2_URID_Map& map, double sampleRate, std::size_t capacityBytes = 65536);

    /** The sequence the plug-in should read for this block: the host's own when nothing needs
        adding (or it does not fit), else the supplemented copy, valid until the next call. */
    const LV2_Atom_Sequence* supplement (const LV2_Atom_Sequence* hostSequence) noexcept;

private:
    Lv2SongPositionUrids urids;
    double sampleRate;
    std::vector<std::uint64_t> storage; // 8-byte aligned, as atoms are
};
