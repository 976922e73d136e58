// The synced clock through the built LV2 bundle, in a host that speaks as the common LV2 hosts do:
// it sends a time:Position only when the transport starts, stops or moves, or the tempo changes,
// and gives the song position as a bar and a beat within the bar, without a running beat. The
// plug-in must play the very samples of an engine told the song position in every block while the
// transport plays, as a VST3 host tells it (and running on by itself while it is stopped).

#include "pedals/tessary/TessaryDSP.h"
#include "pedals/tessary/TessaryNoteValues.h"
#include "pedals/tessary/TessaryParameters.h"

#include "framework/lv2/Lv2AtomUtilities.h"
#include "host/Lv2PortConnection.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int sixteenth = 12; // the note value's index; its stretch of Rate is the 13th of 16

/** What the host's transport does from a block on: the message it sends then. */
struct TransportChange
{
    int atSample;
    bool playing;
    double bar, barBeat; // where the song is at that sample
    double tempoBpm;
    double beatsPerBar = 4.0;
};

struct HostCase
{
    std::string name;
    int blockSize;
    int samples;
    std::vector<TransportChange> changes;
};

void PrintTo (const HostCase& c, std::ostream* os) { *os << c.name; }

std::vector<HostCase> hostCases()
{
    return {
        // Stopped for a while (the clock runs on), then the song plays from its start.
        { "StartAfterStopped", 256, 4 * 48000, { { 0, false, 0.0, 0.0, 120.0 }, { 62208, true, 0.0, 0.0, 120.0 } } },
        { "StartAfterStoppedOddBlocks", 1000, 3 * 48000, { { 0, false, 3.0, 0.0, 120.0 }, { 50000, true, 0.0, 0.0, 120.0 } } },
        // A locate while playing, backwards and forwards.
        { "Locate", 512, 4 * 48000, { { 0, true, 0.0, 0.0, 120.0 }, { 512 * 150, true, 5.0, 1.5, 120.0 }, { 512 * 300, true, 1.0, 0.25, 120.0 } } },
        // A new tempo where the song stands, as the host reports it.
        { "TempoChange", 480, 4 * 48000, { { 0, true, 0.0, 0.0, 120.0 }, { 96000, true, 2.0, 0.0, 150.0 } } },
        // Three beats to the bar: bar 2, beat 1 is seven quarter notes in.
        { "ThreeFour", 256, 2 * 48000, { { 0, true, 2.0, 1.0, 96.0, 3.0 } } },
    };
}

/** A plain LV2 host of the built bundle on Debian's lilv, with the features JUCE's client needs. */
class Lv2Host
{
public:
    Lv2Host()
    {
        auto* path = lilv_new_string (world, FERROLUME_LV2_BUNDLE_PARENT ":/usr/lib/lv2");
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world);

        auto* uri = lilv_new_uri (world, FERROLUME_LV2_URI);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        lv2_atom_forge_init (&forge, &map);
    }

    ~Lv2Host()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    bool start (int maxBlockSize)
    {
        if (plugin == nullptr)
            return false;

        blockLength = maxBlockSize;
        const LV2_Options_Option options[] {
            { LV2_OPTIONS_INSTANCE, 0, urid (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), urid (LV2_ATOM__Int), &blockLength },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        instance = lilv_plugin_instantiate (plugin, sampleRate, features);
        if (instance == nullptr)
            return false;

        audioIn.setSize (2, maxBlockSize);
        audioOut.setSize (2, maxBlockSize);
        connectPorts();
        lilv_instance_activate (instance);
        return true;
    }

    /** Queues a parameter change (the raw value) for the next block. */
    void setParameter (const char* id, float value)
    {
        parameterChanges.emplace_back (urid ((std::string (FERROLUME_LV2_URI) + ":" + id).c_str()), value);
    }

    /** Queues a time:Position as the common hosts write it, for the next block's first frame. */
    void sendPosition (const TransportChange& change)
    {
        pendingPosition = change;
        hasPendingPosition = true;
    }

    /** Runs one block of @p n samples of @p input; the output is in output(). */
    void run (const juce::AudioBuffer<float>& input, int start, int n)
    {
        for (int ch = 0; ch < 2; ++ch)
            audioIn.copyFrom (ch, 0, input, ch, start, n);

        writeEvents();
        lilv_instance_run (instance, static_cast<uint32_t> (n));
    }

    const juce::AudioBuffer<float>& output() const { return audioOut; }

private:
    LV2_URID urid (const char* uri)
    {
        const auto [entry, added] = uris.emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
        return entry->second;
    }

    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<Lv2Host*> (handle)->urid (uri); }

    void connectPorts()
    {
        connectLv2Ports (world, plugin, instance, audioIn, audioOut, eventsIn.data(), eventsOut.data(), controls);
    }

    void writeEvents()
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (eventsIn.data()), eventsIn.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (const auto& [property, value] : parameterChanges)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urid (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urid (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, property);
            lv2_atom_forge_key (&forge, urid (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        parameterChanges.clear();

        if (hasPendingPosition)
        {
            // The fields and atom types of the common hosts' position, and no time:beat.
            const auto& p = pendingPosition;
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, urid (LV2_TIME__Position));
            lv2_atom_forge_key (&forge, urid (LV2_TIME__frame));
            lv2_atom_forge_long (&forge, p.atSample);
            lv2_atom_forge_key (&forge, urid (LV2_TIME__speed));
            lv2_atom_forge_float (&forge, p.playing ? 1.0f : 0.0f);
            lv2_atom_forge_key (&forge, urid (LV2_TIME__barBeat));
            lv2_atom_forge_float (&forge, static_cast<float> (p.barBeat));
            lv2_atom_forge_key (&forge, urid (LV2_TIME__bar));
            lv2_atom_forge_long (&forge, static_cast<int64_t> (p.bar));
            lv2_atom_forge_key (&forge, urid (LV2_TIME__beatUnit));
            lv2_atom_forge_int (&forge, 4);
            lv2_atom_forge_key (&forge, urid (LV2_TIME__beatsPerBar));
            lv2_atom_forge_float (&forge, static_cast<float> (p.beatsPerBar));
            lv2_atom_forge_key (&forge, urid (LV2_TIME__beatsPerMinute));
            lv2_atom_forge_float (&forge, static_cast<float> (p.tempoBpm));
            lv2_atom_forge_pop (&forge, &object);
            hasPendingPosition = false;
        }

        lv2_atom_forge_pop (&forge, &sequence);

        // The output sequence: its capacity, for the plug-in to fill.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (eventsOut.data());
        out->atom.type = 0;
        out->atom.size = static_cast<uint32_t> (eventsOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
    }

    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map map { this, mapUri };
    LV2_Atom_Forge forge {};
    int32_t blockLength = 0;
    juce::AudioBuffer<float> audioIn, audioOut;
    std::vector<uint64_t> eventsIn = std::vector<uint64_t> (4096), eventsOut = std::vector<uint64_t> (4096);
    std::vector<float> controls;
    std::vector<std::pair<LV2_URID, float>> parameterChanges;
    TransportChange pendingPosition {};
    bool hasPendingPosition = false;
};

class Lv2SyncedClock : public testing::TestWithParam<HostCase>
{
};
} // namespace

TEST_P (Lv2SyncedClock, PlaysTheEngineOfTheSongPositionsWhileTheTransportPlays)
{
    const auto& c = GetParam();
    const auto snap = [] (float v) { return std::round (v * 1000.0f) / 1000.0f; };
    const auto rate = snap ((static_cast<float> (sixteenth) + 0.5f) / 16.0f);

    Lv2Host host;
    ASSERT_TRUE (host.start (c.blockSize));

    // Sync on, 16 steps of "Analytical" (whose 1/17 digits tell the sixteen steps apart), Depth
    // and Mix full: a step's edge is plain in the sound.
    const TessarySettings settings = TessarySettings().with ({ { TessaryParameter::sync, 1.0f },
                                                               { TessaryParameter::steps, 4.0f },
                                                               { TessaryParameter::rate, rate },
                                                               { TessaryParameter::pattern, 0.3f },
                                                               { TessaryParameter::depth, 1.0f },
                                                               { TessaryParameter::mix, 1.0f } });
    for (const auto& entry : tessaryParameterTable)
        host.setParameter (entry.id, settings[entry.parameter]);

    TessaryDSP engine;
    engine.prepare (sampleRate);
    settings.applyTo (engine);

    juce::Random random (7);
    juce::AudioBuffer<float> input (2, c.samples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < c.samples; ++i)
            input.setSample (ch, i, 0.25f * (random.nextFloat() - 0.5f));

    size_t nextChange = 0;
    TransportChange transport = c.changes.front();
    double largestDifference = 0.0;
    int playedBlocks = 0;

    for (int start = 0; start < c.samples; start += c.blockSize)
    {
        const auto n = std::min (c.blockSize, c.samples - start);

        if (nextChange < c.changes.size() && c.changes[nextChange].atSample <= start)
        {
            ASSERT_EQ (c.changes[nextChange].atSample, start) << "changes fall on a block's start";
            transport = c.changes[nextChange++];
            host.sendPosition (transport);
        }

        host.run (input, start, n);

        // The engine is told what a VST3 host says at every block: while playing, the song
        // position of the block's first sample; while stopped, the tempo only.
        const auto songStart = (transport.bar * transport.beatsPerBar + transport.barBeat);
        const auto quarters = songStart + (start - transport.atSample) * transport.tempoBpm / (60.0 * sampleRate);
        engine.setTransport ({ true, transport.tempoBpm, transport.playing, quarters, transport.playing });

        juce::AudioBuffer<float> expected (2, n);
        for (int ch = 0; ch < 2; ++ch)
            expected.copyFrom (ch, 0, input, ch, start, n);
        engine.process (expected);

        playedBlocks += transport.playing ? 1 : 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                largestDifference = std::max (largestDifference, std::abs (static_cast<double> (host.output().getSample (ch, i) - expected.getSample (ch, i))));

        ASSERT_LE (largestDifference, 1.0e-6) << "at " << quarters << " quarter notes";
    }

    EXPECT_GT (playedBlocks, 0);
    std::cout << c.name << ": largest difference from the engine told every block's position " << largestDifference << "\n";
}

INSTANTIATE_TEST_SUITE_P (CommonHosts, Lv2SyncedClock, testing::ValuesIn (hostCases()),
                          [] (const testing::TestParamInfo<HostCase>& info) { return info.param.name; });
