#pragma once

#include "host/ProductVst3Identity.h"
#include "host/Vst3PluginInstance.h"

#include <pluginterfaces/vst/vsttypes.h>

#include <cstdint>
#include <string>
#include <vector>

/** The fixed session that both the Linux build and the Windows module play: the same input, the
    same settings changed at the same blocks, and the same settings saved. Its results on Linux are
    the reference that the Windows module is compared with. */
namespace session
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numBlocks = 64;

/** The blocks whose output is kept: the first, those around every change, and the last. */
const std::vector<int>& recordedBlocks();

/** A setting as the host sends it: a normalised value for one parameter. */
struct Setting
{
    const char* id; // the parameter's id text, or "byps" for the added bypass parameter
    double normalisedValue;

    Steinberg::Vst::ParamID vstId() const;
};

/** White noise from a 32-bit xorshift generator, converted with integer steps and one exact
    scaling, so that every platform produces the same samples bit for bit. */
class TestSignal
{
public:
    explicit TestSignal (std::uint32_t seed) : state (seed) {}
    float next();

private:
    std::uint32_t state;
};

struct RecordedBlock
{
    int block = 0;
    std::vector<float> channels[2];
};

/** Plays the session through a new instance, from fresh defaults; `error` says what failed when
    the result is empty. */
std::vector<RecordedBlock> play (Vst3PluginInstance& instance, std::string& error);

/** The settings applied before the saved state is taken: every kind of parameter away from its
    default, the added bypass parameter included. */
const std::vector<Setting>& savedSettings();

/** Applies settings the way a host flushes parameters: a processing call without audio. */
bool applySettings (Vst3PluginInstance& instance, const std::vector<Setting>& settings);
} // namespace session
