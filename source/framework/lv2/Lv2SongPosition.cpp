/*
 * Copies an event sequence into preallocated storage and appends a running beat to the position
 * objects that lack one. For each event, supplement() parses the object with readPositionFields(),
 * converts bar and beat with quartersFromBarAndBeat(), then writes the event and any extra
 * property. The mapped URIDs serve both for recognising the host's atoms and for writing the new
 * one. The storage is reused by every call, so one result must be read before the next call.
 */
#include "framework/lv2/Lv2SongPosition.h"

#include "framework/lv2/Lv2AtomUtilities.h"
#include <lv2/time/time.h>

#include <cmath>
#include <cstring>

Lv2SongPositionUrids::Lv2SongPositionUrids (const LV2_URID_Map& map)
{
    const auto mapped = [&map] (const char* uri) { return map.map (map.handle, uri); };

    atomBlank = mapped (LV2_ATOM__Blank);
    atomObject = mapped (LV2_ATOM__Object);
    atomInt = mapped (LV2_ATOM__Int);
    atomLong = mapped (LV2_ATOM__Long);
    atomFloat = mapped (LV2_ATOM__Float);
    atomDouble = mapped (LV2_ATOM__Double);
    atomFrameTime = mapped (LV2_ATOM__frameTime);
    timePosition = mapped (LV2_TIME__Position);
    timeBar = mapped (LV2_TIME__bar);
    timeBarBeat = mapped (LV2_TIME__barBeat);
    timeBeat = mapped (LV2_TIME__beat);
    timeBeatUnit = mapped (LV2_TIME__beatUnit);
    timeBeatsPerBar = mapped (LV2_TIME__beatsPerBar);
    timeBeatsPerMinute = mapped (LV2_TIME__beatsPerMinute);
    timeSpeed = mapped (LV2_TIME__speed);
}

namespace
{
// Rounds up to a multiple of 8, the alignment of atoms: 13 gives 16, and 16 stays 16.
constexpr std::uint32_t padded (std::uint32_t size) noexcept { return (size + 7u) & ~7u; }

// The type picks the body to read, and the size must cover that body first. NaN and infinity count
// as absent, so later arithmetic starts from finite numbers.
std::optional<double> numberIn (const LV2_Atom* atom, const Lv2SongPositionUrids& urids) noexcept
{
    if (atom == nullptr)
        return std::nullopt;

    double value = 0.0;

    if (atom->type == urids.atomInt && atom->size >= sizeof (std::int32_t))
        value = reinterpret_cast<const LV2_Atom_Int*> (atom)->body;
    else if (atom->type == urids.atomLong && atom->size >= sizeof (std::int64_t))
        value = static_cast<double> (reinterpret_cast<const LV2_Atom_Long*> (atom)->body);
    else if (atom->type == urids.atomFloat && atom->size >= sizeof (float))
        value = reinterpret_cast<const LV2_Atom_Float*> (atom)->body;
    else if (atom->type == urids.atomDouble && atom->size >= sizeof (double))
        value = reinterpret_cast<const LV2_Atom_Double*> (atom)->body;
    else
        return std::nullopt;

    if (! std::isfinite (value))
        return std::nullopt;

    return value;
}

// The size check comes first because otype lies in the object's body, which a shorter atom would
// not hold.
bool isPositionObject (const LV2_Atom& atom, const Lv2SongPositionUrids& urids) noexcept
{
    if ((atom.type != urids.atomObject && atom.type != urids.atomBlank) || atom.size < sizeof (LV2_Atom_Object_Body))
        return false;

    return reinterpret_cast<const LV2_Atom_Object&> (atom).body.otype == urids.timePosition;
}
} // namespace

Lv2PositionFields readPositionFields (const LV2_Atom_Object& object, const Lv2SongPositionUrids& urids) noexcept
{
    Lv2PositionFields fields;

    // The object's properties, each checked to lie inside the object before it is read.
    const auto* body = reinterpret_cast<const std::uint8_t*> (&object.body);
    // An atom's size leaves out its own header, so the end is counted from the body.
    const auto* end = body + object.atom.size;
    auto* property = lv2_atom_object_begin (&object.body);

    while (reinterpret_cast<const std::uint8_t*> (property) + sizeof (LV2_Atom_Property_Body) <= end)
    {
        const auto* valueEnd = reinterpret_cast<const std::uint8_t*> (property + 1) + property->value.size;

        // A property running past the object ends the reading, but the fields found before it are
        // kept.
        if (valueEnd > end)
            break;

        const auto value = numberIn (&property->value, urids);

        // When a key occurs twice the later one wins, even if its value is unreadable and so
        // clears the field.
        if (property->key == urids.timeBar)
            fields.bar = value;
        else if (property->key == urids.timeBarBeat)
            fields.barBeat = value;
        else if (property->key == urids.timeBeat)
            fields.beat = value;
        else if (property->key == urids.timeBeatUnit)
            fields.beatUnit = value;
        else if (property->key == urids.timeBeatsPerBar)
            fields.beatsPerBar = value;
        else if (property->key == urids.timeBeatsPerMinute)
            fields.beatsPerMinute = value;
        else if (property->key == urids.timeSpeed)
            fields.speed = value;

        property = lv2_atom_object_next (property);
    }

    return fields;
}

std::optional<double> quartersFromBarAndBeat (const Lv2PositionFields& fields, std::int64_t eventFrame, double sampleRate) noexcept
{
    if (! fields.bar || ! fields.barBeat || ! fields.beatsPerBar || ! (*fields.beatsPerBar > 0.0))
        return std::nullopt;

    const auto beatUnit = fields.beatUnit.value_or (4.0);

    if (! (beatUnit > 0.0))
        return std::nullopt;

    const auto quartersPerBeat = 4.0 / beatUnit;
    // In 6/8, bar 2 and beat 1.5 give (2 * 6 + 1.5) * 0.5 = 6.75 quarters; bars count from zero.
    auto quarters = (*fields.bar * *fields.beatsPerBar + *fields.barBeat) * quartersPerBeat;

    const auto speed = fields.speed.value_or (0.0);

    // The tempo counts beats of the beat unit, hence the same conversion to quarters. At frame
    // 480, 48000 Hz, speed 1 and 120 beats per minute in 4/4, 0.01 s * 2 = 0.02 quarters are taken
    // off. A negative speed adds instead, and a missing speed counts as stopped.
    if (eventFrame > 0 && speed != 0.0 && fields.beatsPerMinute && sampleRate > 0.0)
        quarters -= static_cast<double> (eventFrame) / sampleRate * speed * (*fields.beatsPerMinute / 60.0) * quartersPerBeat;

    // Finite fields can still overflow when multiplied.
    if (! std::isfinite (quarters))
        return std::nullopt;

    return quarters;
}

// The capacity is rounded up to whole 8-byte words.
Lv2SongPositionSupplement::Lv2SongPositionSupplement (const LV2_URID_Map& map, double rate, std::size_t capacityBytes)
    : urids (map), sampleRate (rate), storage ((capacityBytes + 7) / 8)
{
}

// Makes one pass over the events. Each early return hands back the host's pointer, so a partly
// written copy is never seen outside.
const LV2_Atom_Sequence* Lv2SongPositionSupplement::supplement (const LV2_Atom_Sequence* hostSequence) noexcept
{
    if (hostSequence == nullptr || hostSequence->atom.size < sizeof (LV2_Atom_Sequence_Body))
        return hostSequence;

    // Events in frames carry their place in the block; in any other unit the position is taken
    // as the block's start.
    const auto inFrames = hostSequence->body.unit == 0 || hostSequence->body.unit == urids.atomFrameTime;

    auto* out = reinterpret_cast<std::uint8_t*> (storage.data());
    const auto capacity = storage.size() * sizeof (std::uint64_t);
    const auto* in = reinterpret_cast<const std::uint8_t*> (hostSequence);
    const auto inEnd = in + sizeof (LV2_Atom) + hostSequence->atom.size;

    auto written = sizeof (LV2_Atom_Sequence);

    if (written > capacity)
        return hostSequence;

    std::memcpy (out, hostSequence, sizeof (LV2_Atom_Sequence));
    auto* read = in + sizeof (LV2_Atom_Sequence);
    bool added = false;

    while (read + sizeof (LV2_Atom_Event) <= inEnd)
    {
        const auto& event = *reinterpret_cast<const LV2_Atom_Event*> (read);
        const auto bodySize = event.body.size;

        // An event cut off by the sequence's end stops the copying; the whole events before it
        // stay in the copy.
        if (read + sizeof (LV2_Atom_Event) + bodySize > inEnd)
            break;

        std::optional<double> quarters;

        if (isPositionObject (event.body, urids))
        {
            const auto& object = reinterpret_cast<const LV2_Atom_Object&> (event.body);
            const auto fields = readPositionFields (object, urids);

            if (! fields.beat)
                quarters = quartersFromBarAndBeat (fields, inFrames ? event.time.frames : 0, sampleRate);
        }

        // The body is padded only when a property follows, so that the property starts on an
        // 8-byte boundary. A 60-byte body becomes 64, the property adds 16 + 8, and with its
        // 16-byte header the event takes 104 bytes.
        const auto copiedBody = quarters ? padded (bodySize) : bodySize;
        const auto addedBytes = quarters ? static_cast<std::uint32_t> (sizeof (LV2_Atom_Property_Body) + sizeof (double)) : 0u;
        const auto eventBytes = padded (static_cast<std::uint32_t> (sizeof (LV2_Atom_Event)) + copiedBody + addedBytes);

        if (written + eventBytes > capacity)
            return hostSequence;

        auto* destination = out + written;
        // Clears the padding, which could otherwise hold bytes from an earlier call.
        std::memset (destination, 0, eventBytes);
        std::memcpy (destination, read, sizeof (LV2_Atom_Event) + bodySize);

        if (quarters)
        {
            auto* property = reinterpret_cast<LV2_Atom_Property_Body*> (destination + sizeof (LV2_Atom_Event) + copiedBody);
            property->key = urids.timeBeat;
            property->context = 0;
            property->value.size = sizeof (double);
            property->value.type = urids.atomDouble;
            std::memcpy (property + 1, &*quarters, sizeof (double));
            // The copied header still has the host's size; without the larger one, readers would
            // stop before the new property.
            reinterpret_cast<LV2_Atom_Event*> (destination)->body.size = copiedBody + addedBytes;
            added = true;
        }

        written += eventBytes;
        // Steps by the host's own event size, which is smaller than eventBytes when a property was
        // added.
        read += padded (static_cast<std::uint32_t> (sizeof (LV2_Atom_Event)) + bodySize);
    }

    if (! added)
        return hostSequence;

    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*> (out);
    // The copied size was the host's; the new one counts everything written except the atom
    // header.
    sequence->atom.size = static_cast<std::uint32_t> (written - sizeof (LV2_Atom));
    return sequence;
}
