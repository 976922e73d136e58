// JUCE's (7.0.5 and 8.0.6) VST3 component trusts the length of its private block in a saved state (and reads
// past a damaged one), treats any bus direction but input as output, and reads unit and program
// list indices unchecked. Goes when JUCE's component checks what hosts hand it: when the VST3 tests
// Vst3UnknownInput.*, Vst3ObjectIdentity.* and Vst3ModuleTest.* pass without the wrappers.
//
// The module's audio component: JUCE's, behind a wrapper that offers each of its interfaces
// (forwarding every call), so that hosts see one object whichever interface they reach it
// through, and that checks what hosts hand it before JUCE reads it.

#include "Vst3HostNotifications.h"
#include "Vst3Wrapping.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if JucePlugin_Enable_ARA
 #error "The component wrapper does not offer JUCE's ARA entry points"
#endif

namespace vst3module
{
namespace
{
/** Reads JUCE's private block the way JUCE does (a value tree in JUCE's binary form), but trusts
    no count in it: JUCE's reader takes every count as it comes, and a damaged one kept it looping
    for seconds or made it allocate gigabytes. Every count must fit in the bytes that are left, as
    it does in any block JUCE writes. */
class PrivateBlockReader
{
public:
    PrivateBlockReader (const unsigned char* start, size_t size) : position (start), end (start + size) {}

    bool readTree (int depth = 0)
    {
        int numProperties = 0, numChildren = 0;

        if (depth > maxDepth || ! skipName() || ! readCount (numProperties, end))
            return false;

        for (int i = 0; i < numProperties; ++i)
            if (! skipName() || ! skipValue (end, depth))
                return false;

        if (! readCount (numChildren, end))
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (! readTree (depth + 1))
                return false;

        return true;
    }

private:
    static constexpr int maxDepth = 32;
    static constexpr unsigned char arrayMarker = 7;

    /** JUCE's compressed integer: a byte holding the length (and the sign in its top
        bit), then up to four bytes, little-endian. */
    bool readInteger (int& value)
    {
        if (position == end)
            return false;

        const auto sizeByte = *position++;
        const auto numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || end - position < numBytes)
            return false;

        uint32 magnitude = 0;
        for (int i = numBytes; i > 0; --i)
            magnitude = (magnitude << 8) | position[i - 1];
        position += numBytes;

        value = static_cast<int> (magnitude);
        if ((sizeByte & 0x80) != 0)
            value = -value;
        return true;
    }

    bool readCount (int& count, const unsigned char* limit)
    {
        return readInteger (count) && count >= 0 && count <= limit - position;
    }

    /** A non-empty, zero-terminated name. */
    bool skipName()
    {
        const auto* zero = std::find (position, end, static_cast<unsigned char> (0));
        if (zero == end || zero == position)
            return false;
        position = zero + 1;
        return true;
    }

    /** A value: its size (type byte and content), the type byte, the content; an array's elements
        lie inside its size. */
    bool skipValue (const unsigned char* limit, int depth)
    {
        int numBytes = 0;
        if (depth > maxDepth || ! readInteger (numBytes) || numBytes < 0 || numBytes > limit - position)
            return false;

        const auto* valueEnd = position + numBytes;

        if (numBytes > 0 && *position++ == arrayMarker)
        {
            int numElements = 0;
            if (! readCount (numElements, valueEnd))
                return false;

            for (int i = 0; i < numElements; ++i)
                if (! skipValue (valueEnd, depth + 1))
                    return false;
        }

        position = valueEnd;
        return true;
    }

    const unsigned char* position;
    const unsigned char* end;
};

/** JUCE ends a saved state with a private block: the block, its length as 64 bits and the text
    "JUCEPrivateData". When it restores, it trusts that length and reads the block at the position
    the length gives, even when the length is larger than the state (JUCE 7.0.5 and 8.0.6,
    JuceVST3Component::setStateInformation): a damaged state made it read outside the data and
    crash. A state passes only when its private block, and the 64-bit zero JUCE writes in front of
    it, lie inside it, and the block reads safely; one without the ending text has no private
    block. */
bool privateBlockIsReadable (const std::vector<char>& state)
{
    static constexpr char marker[] = "JUCEPrivateData";
    constexpr size_t markerSize = sizeof (marker) - 1;
    constexpr size_t fieldSize = 8;

    if (state.size() < markerSize + fieldSize
        || std::memcmp (state.data() + state.size() - markerSize, marker, markerSize) != 0)
        return true;

    unsigned char field[fieldSize];
    std::memcpy (field, state.data() + state.size() - markerSize - fieldSize, fieldSize);
    uint64 length = 0;
    for (size_t i = fieldSize; i > 0; --i)
        length = (length << 8) | field[i - 1]; // little-endian, as JUCE writes it

    const auto fixedPart = markerSize + 2 * fieldSize;
    if (state.size() < fixedPart || length > state.size() - fixedPart)
        return false;

    if (length == 0)
        return true; // JUCE reads no block

    const auto* block = reinterpret_cast<const unsigned char*> (state.data()) + state.size() - markerSize - fieldSize - length;
    return PrivateBlockReader (block, static_cast<size_t> (length)).readTree();
}

/** The whole stream from its start, or false when it cannot be rewound. */
bool readWholeStream (IBStream& stream, std::vector<char>& bytes)
{
    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return false;

    constexpr int32 chunkSize = 16384;
    constexpr size_t largestState = 0x7fffffff; // JUCE reads no more than this either
    char chunk[chunkSize];

    for (;;)
    {
        int32 bytesRead = 0;
        const auto status = stream.read (chunk, chunkSize, &bytesRead);
        if (bytesRead <= 0)
            break;
        if (bytes.size() + static_cast<size_t> (bytesRead) > largestState)
            return false;
        bytes.insert (bytes.end(), chunk, chunk + bytesRead);
        if (status != kResultTrue)
            break;
    }

    return stream.seek (0, IBStream::kIBSeekSet, nullptr) == kResultTrue;
}

//==============================================================================
/** JUCE's audio component as hosts see it. Saved states are checked first, and one JUCE cannot
    read safely is refused, as any other unacceptable state is. Buses that do not exist are refused
    too: JUCE takes any direction other than input for output, and answers a request for more
    arrangements than it has buses with false, which is kResultOk.

    Nothing but the wrapper leads to JUCE's object: JUCE also answers queries for its own classes
    (with the component itself, unguarded, and with its processor, an object of its own), which the
    wrapper refuses. */
class GuardedComponent final : public RefCounted<Vst::IComponent, Vst::IAudioProcessor, GuardedUnitInfo,
                                                 Vst::IConnectionPoint, Vst::IProcessContextRequirements,
                                                 IJuceConnectionPoint>
{
public:
    explicit GuardedComponent (Vst::IComponent* juceComponent)
        : component (juceComponent, false),
          processor (juceComponent),
          connection (juceComponent),
          contextRequirements (juceComponent)
    {
        juceUnits = FUnknownPtr<Vst::IUnitInfo> (juceComponent);
    }

    tresult PLUGIN_API queryInterface (const TUID requested, void** result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        *result = nullptr;

        if (queryFor<Vst::IComponent> (*this, requested, result)
            || queryFor<IPluginBase, Vst::IComponent> (*this, requested, result)
            || queryFor<FUnknown, Vst::IComponent> (*this, requested, result)
            || queryForwarded<Vst::IAudioProcessor> (*this, processor, requested, result)
            || queryForwarded<Vst::IUnitInfo> (*this, juceUnits, requested, result)
            || queryForwarded<Vst::IConnectionPoint> (*this, connection, requested, result)
            || queryForwarded<IJuceConnectionPoint> (*this, connection, requested, result)
            || queryForwarded<Vst::IProcessContextRequirements> (*this, contextRequirements, requested, result))
            return kResultOk;

        return kNoInterface;
    }

    //==============================================================================
    tresult PLUGIN_API initialize (FUnknown* context) override { return component->initialize (context); }
    tresult PLUGIN_API terminate() override { return component->terminate(); }

    //==============================================================================
    tresult PLUGIN_API getControllerClassId (TUID classId) override { return component->getControllerClassId (classId); }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override { return component->setIoMode (mode); }

    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection direction) override
    {
        return isBusKind (type, direction) ? component->getBusCount (type, direction) : 0;
    }

    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection direction, int32 index, Vst::BusInfo& bus) override
    {
        return hasBus (type, direction, index) ? component->getBusInfo (type, direction, index, bus) : kResultFalse;
    }

    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
    {
        return component->getRoutingInfo (inInfo, outInfo);
    }

    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection direction, int32 index, TBool state) override
    {
        return hasBus (type, direction, index) ? component->activateBus (type, direction, index, state) : kResultFalse;
    }

    tresult PLUGIN_API setActive (TBool state) override { return component->setActive (state); }

    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;

        // A stream that cannot be rewound is JUCE's to refuse.
        std::vector<char> bytes;
        if (readWholeStream (*state, bytes) && ! privateBlockIsReadable (bytes))
            return kResultFalse;

        const ScopedHostStateCall stateCall;
        return component->setState (state);
    }

    tresult PLUGIN_API getState (IBStream* state) override { return component->getState (state); }

    //==============================================================================
    tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                           Vst::SpeakerArrangement* outputs, int32 numOuts) override
    {
        if (! isArrangementList (inputs, numIns, Vst::kInput) || ! isArrangementList (outputs, numOuts, Vst::kOutput))
            return kResultFalse;

        return processor->setBusArrangements (inputs, numIns, outputs, numOuts);
    }

    tresult PLUGIN_API getBusArrangement (Vst::BusDirection direction, int32 index, Vst::SpeakerArrangement& arrangement) override
    {
        return hasBus (Vst::kAudio, direction, index) ? processor->getBusArrangement (direction, index, arrangement) : kResultFalse;
    }

    tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override { return processor->canProcessSampleSize (symbolicSampleSize); }
    uint32 PLUGIN_API getLatencySamples() override { return processor->getLatencySamples(); }
    tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) override { return processor->setupProcessing (setup); }
    tresult PLUGIN_API setProcessing (TBool state) override { return processor->setProcessing (state); }
    tresult PLUGIN_API process (Vst::ProcessData& data) override { return processor->process (data); }
    uint32 PLUGIN_API getTailSamples() override { return processor->getTailSamples(); }

    //==============================================================================
    tresult PLUGIN_API connect (Vst::IConnectionPoint* other) override { return connection->connect (juceSideOf (other)); }
    tresult PLUGIN_API disconnect (Vst::IConnectionPoint* other) override { return connection->disconnect (juceSideOf (other)); }
    tresult PLUGIN_API notify (Vst::IMessage* message) override { return connection->notify (message); }

    Vst::IConnectionPoint* PLUGIN_API getJuceConnectionPoint() override { return connection; }

    //==============================================================================
    uint32 PLUGIN_API getProcessContextRequirements() override { return contextRequirements->getProcessContextRequirements(); }

private:
    ~GuardedComponent() override = default;

    Vst::IComponent* getBusOwner() override { return this; }

    static bool isBusKind (Vst::MediaType type, Vst::BusDirection direction)
    {
        return (type == Vst::kAudio || type == Vst::kEvent) && (direction == Vst::kInput || direction == Vst::kOutput);
    }

    bool hasBus (Vst::MediaType type, Vst::BusDirection direction, int32 index)
    {
        return isBusKind (type, direction) && index >= 0 && index < component->getBusCount (type, direction);
    }

    /** One arrangement for each of the first @p count audio buses of the direction, or for none. */
    bool isArrangementList (const Vst::SpeakerArrangement* list, int32 count, Vst::BusDirection direction)
    {
        return count >= 0 && count <= component->getBusCount (Vst::kAudio, direction) && (count == 0 || list != nullptr);
    }

    IPtr<Vst::IComponent> component;
    FUnknownPtr<Vst::IAudioProcessor> processor;
    FUnknownPtr<Vst::IConnectionPoint> connection;
    FUnknownPtr<Vst::IProcessContextRequirements> contextRequirements;
};
} // namespace

FUnknown* createGuardedComponent (Vst::IComponent* juceComponent)
{
    return static_cast<Vst::IComponent*> (new GuardedComponent (juceComponent));
}
} // namespace vst3module
