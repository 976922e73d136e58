// What a host sees of one plug-in instance: its buses and parameters, the audio it produces and
// the state it saves, compared where it matters with what the Linux build produces.

#include "Checks.h"
#include "HostChecks.h"
#include "Session.h"
#include "host/Vst3PluginInstance.h"

#include <cmath>
#include <cstring>
#include <memory>

using namespace Steinberg;

namespace
{
// The engine's arithmetic and its elementary functions are the same on every platform, so the
// module's samples are the Linux build's to the last bit.
constexpr double sampleTolerance = 0.0;

/** A new instance from a new factory, created from the component class the factory lists first,
    as a host does. */
struct HostedInstance
{
    // When there is no factory or it does not describe class 0, instance stays null and
    // isComplete() reports false, so a check needs just that one test before it uses the instance.
    explicit HostedInstance (const WindowsModule& module)
        : factory (module.createFactory())
    {
        PClassInfo info {};
        if (factory != nullptr && factory->getClassInfo (0, &info) == kResultOk)
            instance = std::make_unique<Vst3PluginInstance> (factory.get(), info.cid);
    }

    bool isComplete() const { return instance != nullptr && instance->isComplete(); }

    // Declared before instance, because members are destroyed in reverse order: the plug-in
    // instance goes first, while the factory that made it is still held.
    Vst3Ptr<IPluginFactory> factory;
    std::unique_ptr<Vst3PluginInstance> instance;
};
} // namespace

// Compares the component's bus layout with one stereo input, one stereo output and no event buses,
// then checks which controller class the component names.
void checkBuses (const WindowsModule& module)
{
    checks::section ("buses");

    HostedInstance hosted (module);
    if (! checks::expect (hosted.isComplete(), "the instance exists"))
        return;
    auto& component = hosted.instance->getComponent();

    struct Expected
    {
        Vst::MediaType type;
        Vst::BusDirection direction;
        int32 count;
        const char* what;
    };
    const Expected counts[] = {
        { Vst::kAudio, Vst::kInput, 1, "audio inputs" },
        { Vst::kAudio, Vst::kOutput, 1, "audio outputs" },
        { Vst::kEvent, Vst::kInput, 0, "event inputs" },
        { Vst::kEvent, Vst::kOutput, 0, "event outputs" },
    };
    for (const auto& e : counts)
        checks::expectEqual (component.getBusCount (e.type, e.direction), e.count, e.what);

    for (const auto& [direction, name] : { std::pair { Vst::kInput, "Input" }, std::pair { Vst::kOutput, "Output" } })
    {
        Vst::BusInfo info {};
        // The name and channel count are compared after a successful call; otherwise info holds
        // just its zeros and would add misleading failures.
        if (checks::expectEqual (component.getBusInfo (Vst::kAudio, direction, 0, info), kResultOk, std::string ("getBusInfo ") + name))
        {
            checks::expectEqual (info.channelCount, 2, std::string ("channels of ") + name);
            checks::expectEqual (hostText (info.name), std::string (name), "bus name");
        }
    }

    // Starts as zeros, so a call that writes nothing shows up as a mismatch with the expected ID
    // below, without a check of its result.
    TUID controllerClass {};
    component.getControllerClassId (controllerClass);
    checks::expectEqual (hexBytes (controllerClass, sizeof (TUID)), hexBytes (expected::controller.bytes, 16), "the component's controller class");
}

void checkParameters (const WindowsModule& module)
{
    checks::section ("parameters");

    HostedInstance hosted (module);
    if (! checks::expect (hosted.isComplete(), "the instance exists"))
        return;
    auto& controller = hosted.instance->getController();
    // A different count ends the check here, since the loop below pairs nine indices with the nine
    // expected entries.
    if (! checks::expectEqual (controller.getParameterCount(), 9, "getParameterCount"))
        return;

    // The index is also the position in the expected table, so this fixes the order of the
    // parameters as well as their contents.
    for (int32 i = 0; i < 9; ++i)
    {
        const auto& e = productVst3::expectedParameters[i];
        const std::string what = std::string (" of ") + e.title;
        Vst::ParameterInfo info {};
        // One unreadable parameter is reported and skipped, and the others are still compared.
        if (! checks::expectEqual (controller.getParameterInfo (i, info), kResultOk, "getParameterInfo" + what))
            continue;

        checks::expectEqual (info.id, e.vstId(), "ID" + what);
        checks::expectEqual (hostText (info.title), std::string (e.title), "title" + what);
        // The short title is the first eight characters of the title; a title of eight or fewer
        // stays whole.
        checks::expectEqual (hostText (info.shortTitle), std::string (e.title).substr (0, 8), "short title" + what);
        checks::expectEqual (hostText (info.units), std::string(), "units" + what);
        checks::expectEqual (info.stepCount, e.stepCount, "step count" + what);
        // Compared exactly, without the tolerance that checkState allows for restored values.
        checks::expectEqual (info.defaultNormalizedValue, e.defaultValue, "default" + what);
        checks::expectEqual (info.flags, e.flags, "flags" + what);
    }

    // The hash rule itself, on the two IDs that a reader can check by hand.
    checks::expectEqual (productVst3::parameterIdFor ("mix"), 108124u, "the ID rule gives 108124 for \"mix\"");
    // The four ASCII codes in order, first letter in the highest byte: 0x62 'b', 0x79 'y', 0x70
    // 'p', 0x73 's'.
    checks::expectEqual (productVst3::bypassParameterId, 0x62797073u, "the bypass ID is \"byps\"");
}

// Plays the shared session through a new instance and compares the recording block by block, so
// that a failure names the block where the sound departs from the reference.
void checkProcessing (const WindowsModule& module, const ReferenceData& reference)
{
    checks::section ("processing");

    HostedInstance hosted (module);
    if (! checks::expect (hosted.isComplete(), "the instance exists"))
        return;

    std::string error;
    const auto recorded = session::play (*hosted.instance, error);
    // An empty recording means that the session failed; the reason is appended when play() gave
    // one.
    if (! checks::expect (! recorded.empty(), "the session plays" + (error.empty() ? "" : ": " + error)))
        return;

    checks::expectEqual (recorded.size(), reference.audio.size(), "recorded blocks");
    // Stops at the shorter of the two lists. A difference in length has already been reported by
    // the line above.
    for (size_t i = 0; i < recorded.size() && i < reference.audio.size(); ++i)
    {
        const auto block = recorded[i].block;
        const auto label = "block " + std::to_string (block);
        checks::expectEqual (block, reference.audio[i].block, "recorded block number");

        // Both blocks are wrapped in lists of one, which limits the result to this block.
        const auto difference = largestSampleDifference ({ recorded[i] }, { reference.audio[i] });
        // With a tolerance of 0.0, any positive difference fails, and so would a NaN, because its
        // comparison is false.
        checks::expect (difference <= sampleTolerance,
                        label + " differs from the Linux build's output by " + std::to_string (difference));
    }

    // The maximum over the whole session, printed for information. %g still shows a tiny value
    // such as 1e-09, which std::to_string with its six decimals would print as 0.000000.
    const auto largest = largestSampleDifference (recorded, reference.audio);
    std::printf ("  largest difference from the Linux build: %g\n", largest);
}

// Checks the state in both directions: first what a new instance saves after the session's
// settings, then what another instance makes of the reference state.
void checkState (const WindowsModule& module, const ReferenceData& reference)
{
    checks::section ("state");

    // Kept outside the inner block so that the bytes outlive the instance that saved them, which
    // is gone before the second one is created.
    std::vector<char> saved;
    {
        HostedInstance hosted (module);
        if (! checks::expect (hosted.isComplete(), "the instance exists")
            || ! checks::expect (session::applySettings (*hosted.instance, session::savedSettings()), "the settings arrive"))
            return;
        saved = hosted.instance->saveState();
    }

    // The processor's block: JUCE's envelope (magic "VC2!", then the size of the XML text).
    const std::string bytes (saved.begin(), saved.end());
    // The size test comes first: the code below reads bytes 4 to 7 and takes the XML from position
    // 8.
    if (! checks::expect (bytes.size() > 8 && bytes.compare (0, 4, "VC2!") == 0, "the state starts with the processor's envelope"))
        return;
    // The size is little-endian, so the loop starts at its last byte. For 2C 01 00 00 the value
    // goes 0, 0, 1, 0x12C = 300, and the processor's block ends at 8 + 300 = 308.
    std::uint32_t xmlSize = 0;
    for (int i = 3; i >= 0; --i)
        xmlSize = xmlSize << 8 | static_cast<unsigned char> (bytes[static_cast<size_t> (4 + i)]);
    const auto processorBlockEnd = 8 + static_cast<size_t> (xmlSize);

    // substr stops at the end of the data, so a size larger than what is left gives a shorter text
    // instead of reading past it.
    const std::string xml = bytes.substr (8, xmlSize);
    checks::expect (xml.find ("<STATE") != std::string::npos, "the XML holds the STATE tree");
    // These searches match the text literally, so attribute order, spacing and number format count
    // too: 0.250 would fail.
    checks::expect (xml.find ("<PARAM id=\"rate\" value=\"0.25\"/>") != std::string::npos, "the XML holds rate = 0.25");
    checks::expect (xml.find ("<PARAM id=\"active\" value=\"0.0\"/>") != std::string::npos, "the XML holds active = 0");
    // The first occurrence must lie at or after the end computed from the size field, which also
    // tests that field against the real layout.
    const auto trailer = bytes.find ("JUCEPrivateData");
    checks::expect (trailer != std::string::npos && trailer >= processorBlockEnd, "the private block follows the processor's block");

    // Compares every byte, including the parts that the searches above do not look at.
    checks::expect (saved == reference.state, "the state equals the one the Linux build saves for the same settings");

    // A project saved on Linux opens here with the same settings, bypass included.
    HostedInstance restored (module);
    if (! checks::expect (restored.isComplete(), "a second instance exists"))
        return;
    checks::expectEqual (restored.instance->restoreState (reference.state), kResultOk, "setState with the Linux state");
    // Saving right after restoring must lose and add nothing. This runs before the controller is
    // read, so it covers the component's state by itself.
    checks::expect (restored.instance->saveState() == reference.state, "saving again gives the same bytes");

    auto& controller = restored.instance->getController();
    // Two parameters to check besides the saved settings: after the restore they must read 0.5.
    const session::Setting unchanged[] = { { "depth", 0.5 }, { "mix", 0.5 } };
    // Read from the controller, so this also shows that the restored state reached it. The margin
    // of 1e-6 leaves room for rounding when a value is converted to and from its normalised form.
    for (const auto& setting : session::savedSettings())
        checks::expect (std::abs (controller.getParamNormalized (setting.vstId()) - setting.normalisedValue) < 1e-6,
                        std::string ("restored value of ") + setting.id);
    for (const auto& setting : unchanged)
        checks::expect (std::abs (controller.getParamNormalized (setting.vstId()) - setting.normalisedValue) < 1e-6,
                        std::string ("untouched value of ") + setting.id);
}
