/*
 * Feeds an instance a repeatable noise signal and a fixed table of parameter changes, and keeps
 * the output of selected blocks. play() starts processing, runs the blocks in order and stops
 * again on success and on failure; applySettings() does the same around one block without audio.
 * Seeds, shifts, tables and block sizes all shape the output, so changing one makes stored
 * reference results out of date.
 */
#include "Session.h"

#include "host/Vst3ParameterChanges.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace Steinberg;

namespace session
{
namespace
{
/** The automation of the session: at each listed block, these settings arrive with the block. */
const std::map<int, std::vector<Setting>>& automation()
{
    // Each entry lists only the parameters that change at that block. A new block number belongs
    // in recordedBlocks() as well, or the output of that block is not compared.
    static const std::map<int, std::vector<Setting>> changes {
        { 0, { { "steps", 0.75 }, { "rate", 0.9 }, { "depth", 0.8 }, { "pattern", 0.3 }, { "mix", 0.6 }, { "mode", 0.0 } } },
        { 16, { { "mode", 0.5 }, { "pattern", 0.6 }, { "rate", 1.0 } } },
        { 32, { { "mode", 1.0 }, { "steps", 1.0 }, { "depth", 1.0 } } },
        { 44, { { "steps", 0.0 }, { "mix", 0.35 } } },
        { 52, { { "active", 0.0 } } },
        { 56, { { "active", 1.0 }, { "steps", 0.5 } } },
    };
    return changes;
}
} // namespace

const std::vector<int>& recordedBlocks()
{
    // Blocks 15 and 31 are the last ones before the changes at 16 and 32, and 63 is numBlocks - 1.
    static const std::vector<int> blocks { 0, 15, 16, 31, 32, 44, 52, 56, 63 };
    return blocks;
}

Vst::ParamID Setting::vstId() const
{
    // The added bypass parameter has a fixed id of its own; the others are derived from their
    // text.
    return std::strcmp (id, "byps") == 0 ? productVst3::bypassParameterId : productVst3::parameterIdFor (id);
}

float TestSignal::next()
{
    // Zero would map to zero for good, so a seed must not be zero.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // An int32 converts to the nearest float, and the scaling is by a power of two: both exact
    // operations on every IEEE platform. The result lies in [-0.5, 0.5).
    return static_cast<float> (static_cast<std::int32_t> (state)) * (1.0f / 4294967296.0f);
}

std::vector<RecordedBlock> play (Vst3PluginInstance& instance, std::string& error)
{
    std::vector<RecordedBlock> recorded;

    if (! instance.startProcessing (sampleRate, blockSize))
    {
        error = "the instance could not be prepared for processing";
        return {};
    }

    // Different seeds give the channels different noise, so swapped or merged channels change the
    // result.
    TestSignal signals[2] { TestSignal (0x2545f491u), TestSignal (0x9e3779b9u) };
    std::vector<float> input[2], output[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        input[ch].resize (blockSize);
        output[ch].resize (blockSize);
    }

    // 64 blocks of 256 samples are 16384 samples, about a third of a second at 48 kHz.
    for (int block = 0; block < numBlocks; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            // The generators advance for every block, recorded or not, so a block's input depends
            // only on its position.
            for (auto& sample : input[ch])
                sample = signals[ch].next();
            // Clears the previous block's output, which would otherwise remain if the plug-in
            // wrote nothing.
            std::fill (output[ch].begin(), output[ch].end(), 0.0f);
        }

        Vst3ParameterChanges changes;
        if (const auto found = automation().find (block); found != automation().end())
            for (const auto& setting : found->second)
                changes.addPoint (setting.vstId(), 0, setting.normalisedValue);

        float* inputPointers[2] { input[0].data(), input[1].data() };
        float* outputPointers[2] { output[0].data(), output[1].data() };
        if (instance.process (inputPointers, 2, outputPointers, 2, blockSize, changes.isEmpty() ? nullptr : &changes) != kResultOk)
        {
            error = "process() failed at block " + std::to_string (block);
            instance.stopProcessing();
            return {};
        }

        const auto& keep = recordedBlocks();
        // Copies the samples, because the next block reuses the output buffers.
        if (std::find (keep.begin(), keep.end(), block) != keep.end())
            recorded.push_back ({ block, { output[0], output[1] } });
    }

    instance.stopProcessing();
    return recorded;
}

const std::vector<Setting>& savedSettings()
{
    static const std::vector<Setting> settings {
        { "steps", 1.0 },
        { "rate", 0.25 },
        { "pattern", 0.125 },
        { "mode", 1.0 },
        { "active", 0.0 },
        { "byps", 1.0 },
    };
    return settings;
}

bool applySettings (Vst3PluginInstance& instance, const std::vector<Setting>& settings)
{
    if (! instance.startProcessing (sampleRate, blockSize))
        return false;

    Vst3ParameterChanges changes;
    for (const auto& setting : settings)
        changes.addPoint (setting.vstId(), 0, setting.normalisedValue);

    // A block of no samples carries only the changes.
    const auto result = instance.process (nullptr, 0, nullptr, 0, 0, &changes);

    // Runs before the result is looked at, so a failed call does not leave the instance
    // processing.
    instance.stopProcessing();
    return result == kResultOk;
}
} // namespace session
