// The module's VST3 entry point. The plug-in client's own factory (compiled under the name
// JuceGetPluginFactory) supplies the audio component and the edit controller; this factory wraps
// it so that every GetPluginFactory call hands out a new factory object, adds the compatibility
// class that tells hosts which older plug-in classes this one replaces, and checks the saved
// states hosts hand the component before the client reads them (GuardedComponent).
//
// Everything here is generic: names, codes and version come from the plug-in target's settings.

#undef GetPluginFactory

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>
#include <type_traits>

using namespace Steinberg;

extern "C" IPluginFactory* PLUGIN_API JuceGetPluginFactory();

namespace
{
//==============================================================================
/** Asked for its compatibility information, a class writes a JSON array of the plug-in classes
    that it replaces. */
class IPluginCompatibility : public FUnknown
{
public:
    virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;
    static const FUID iid;
};

DECLARE_CLASS_IID (IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
DEF_CLASS_IID (IPluginCompatibility)

constexpr const char* compatibilityCategory = "Plugin Compatibility Class";
constexpr int32 numAdapterClasses = 2;   // the audio component and the edit controller

const TUID compatibilityClassId = INLINE_UID (0xABCDEF01, 0xC0DEF00D, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

template <typename Interface>
bool queryFor (FUnknown& object, const TUID requested, void** result)
{
    if (FUnknownPrivate::iidEqual (requested, Interface::iid))
    {
        object.addRef();
        *result = static_cast<Interface*> (&object);
        return true;
    }
    return false;
}

void copyText (char8* destination, const char* text, size_t size)
{
    std::memset (destination, 0, size);
    std::strncpy (destination, text, size - 1);
}

void copyText (char16* destination, const char* text, size_t size)
{
    std::memset (destination, 0, size * sizeof (char16));
    for (size_t i = 0; i + 1 < size && text[i] != 0; ++i)
        destination[i] = static_cast<char16> (static_cast<unsigned char> (text[i]));
}

/** Reference counting shared by the objects below; each starts with one reference. */
template <typename Base>
class RefCounted : public Base
{
public:
    uint32 PLUGIN_API addRef() override { return ++refCount; }

    uint32 PLUGIN_API release() override
    {
        const auto remaining = --refCount;
        if (remaining == 0)
            delete this;
        return remaining;
    }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<uint32> refCount { 1 };
};

//==============================================================================
class CompatibilityInfo final : public RefCounted<IPluginCompatibility>
{
public:
    tresult PLUGIN_API queryInterface (const TUID requested, void** result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        if (queryFor<IPluginCompatibility> (*this, requested, result) || queryFor<FUnknown> (*this, requested, result))
            return kResultOk;

        *result = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) override
    {
        if (stream == nullptr)
            return kInvalidArgument;

        // This plug-in replaces no older classes.
        char json[] = "[]";
        int32 written = 0;
        return stream->write (json, 2, &written) == kResultOk && written == 2 ? kResultOk : kResultFalse;
    }
};

//==============================================================================
/** Reads the client's private block the way the client does (a value tree in the framework's
    binary form), but trusts no count in it: the client's reader takes every count as it comes, and
    a damaged one kept it looping for seconds or made it allocate gigabytes. Every count must fit
    in the bytes that are left, as it does in any block the client writes. */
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

    /** The framework's compressed integer: a byte holding the length (and the sign in its top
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

/** The client ends a saved state with a private block: the block, its length as 64 bits and the
    text "JUCEPrivateData". When it restores, it trusts that length and reads the block at the
    position the length gives, even when the length is larger than the state (JUCE 7.0.5,
    JuceVST3Component::setStateInformation): a damaged state made it read outside the data and
    crash. A state passes only when its private block, and the 64-bit zero the client writes in
    front of it, lie inside it, and the block reads safely; one without the ending text has no
    private block. */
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
        length = (length << 8) | field[i - 1];   // little-endian, as the client writes it

    const auto fixedPart = markerSize + 2 * fieldSize;
    if (state.size() < fixedPart || length > state.size() - fixedPart)
        return false;

    if (length == 0)
        return true;   // the client reads no block

    const auto* block = reinterpret_cast<const unsigned char*> (state.data()) + state.size() - markerSize - fieldSize - length;
    return PrivateBlockReader (block, static_cast<size_t> (length)).readTree();
}

/** The whole stream from its start, or false when it cannot be rewound. */
bool readWholeStream (IBStream& stream, std::vector<char>& bytes)
{
    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return false;

    constexpr int32 chunkSize = 16384;
    constexpr size_t largestState = 0x7fffffff;   // the client reads no more than this either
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

/** The client's audio component as hosts see it: every call goes to the client's component, but a
    saved state is checked first, and one the client cannot read safely is refused, as any other
    unacceptable state is. Other interfaces of the component are the client's own. */
class GuardedComponent final : public RefCounted<Vst::IComponent>
{
public:
    explicit GuardedComponent (Vst::IComponent* componentToGuard) : component (componentToGuard) {}

    tresult PLUGIN_API queryInterface (const TUID requested, void** result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        if (queryFor<Vst::IComponent> (*this, requested, result) || queryFor<IPluginBase> (*this, requested, result)
            || queryFor<FUnknown> (*this, requested, result))
            return kResultOk;

        return component->queryInterface (requested, result);
    }

    tresult PLUGIN_API initialize (FUnknown* context) override { return component->initialize (context); }
    tresult PLUGIN_API terminate() override { return component->terminate(); }

    tresult PLUGIN_API getControllerClassId (TUID classId) override { return component->getControllerClassId (classId); }
    tresult PLUGIN_API setIoMode (Vst::IoMode mode) override { return component->setIoMode (mode); }
    int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection direction) override
    {
        return component->getBusCount (type, direction);
    }
    tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection direction, int32 index, Vst::BusInfo& bus) override
    {
        return component->getBusInfo (type, direction, index, bus);
    }
    tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
    {
        return component->getRoutingInfo (inInfo, outInfo);
    }
    tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection direction, int32 index, TBool state) override
    {
        return component->activateBus (type, direction, index, state);
    }
    tresult PLUGIN_API setActive (TBool state) override { return component->setActive (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return component->getState (state); }

    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;

        // A stream that cannot be rewound is the client's to refuse.
        std::vector<char> bytes;
        if (readWholeStream (*state, bytes) && ! privateBlockIsReadable (bytes))
            return kResultFalse;

        return component->setState (state);
    }

private:
    ~GuardedComponent() override { component->release(); }

    Vst::IComponent* component;
};

/** Puts a newly created object of the client behind a GuardedComponent when it is the audio
    component; @p result holds the requested interface of it and keeps it so. */
tresult guardIfComponent (FIDString interfaceId, void** result)
{
    auto* object = static_cast<FUnknown*> (*result);
    void* queried = nullptr;

    if (object->queryInterface (Vst::IComponent::iid, &queried) != kResultOk || queried == nullptr)
        return kResultOk;

    auto* guarded = new GuardedComponent (static_cast<Vst::IComponent*> (queried));
    object->release();
    *result = nullptr;
    const auto outcome = guarded->queryInterface (interfaceId, result);
    guarded->release();
    return outcome;
}

//==============================================================================
class ModuleFactory final : public RefCounted<IPluginFactory3>
{
public:
    explicit ModuleFactory (IPluginFactory* adapterFactory)
    {
        if (adapterFactory != nullptr)
        {
            void* queried = nullptr;
            if (adapterFactory->queryInterface (IPluginFactory3::iid, &queried) == kResultOk)
                adapter = static_cast<IPluginFactory3*> (queried);
            adapterFactory->release();
        }
    }

    tresult PLUGIN_API queryInterface (const TUID requested, void** result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        if (queryFor<IPluginFactory3> (*this, requested, result) || queryFor<IPluginFactory2> (*this, requested, result)
            || queryFor<IPluginFactory> (*this, requested, result) || queryFor<FUnknown> (*this, requested, result))
            return kResultOk;

        *result = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
    {
        if (info == nullptr)
            return kInvalidArgument;

        copyText (info->vendor, JucePlugin_Manufacturer, PFactoryInfo::kNameSize);
        copyText (info->url, JucePlugin_ManufacturerWebsite, PFactoryInfo::kURLSize);
        copyText (info->email, JucePlugin_ManufacturerEmail, PFactoryInfo::kEmailSize);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    int32 PLUGIN_API countClasses() override { return adapter != nullptr ? numAdapterClasses + 1 : 0; }

    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        return classInfo (index, info, &IPluginFactory::getClassInfo);
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        return classInfo (index, info, &IPluginFactory2::getClassInfo2);
    }

    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        return classInfo (index, info, &IPluginFactory3::getClassInfoUnicode);
    }

    tresult PLUGIN_API createInstance (FIDString classId, FIDString interfaceId, void** result) override
    {
        if (result == nullptr || classId == nullptr || interfaceId == nullptr)
            return kInvalidArgument;

        *result = nullptr;

        if (! FUnknownPrivate::iidEqual (classId, compatibilityClassId))
        {
            if (adapter == nullptr)
                return kNoInterface;

            const auto outcome = adapter->createInstance (classId, interfaceId, result);
            return outcome == kResultOk && *result != nullptr ? guardIfComponent (interfaceId, result) : outcome;
        }

        auto* object = new CompatibilityInfo();
        const auto outcome = object->queryInterface (interfaceId, result);
        object->release();
        return outcome;
    }

    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return adapter != nullptr ? adapter->setHostContext (context) : kNotImplemented;
    }

private:
    /** Classes 0 and 1 come from the adapter; the last one is the compatibility class, described
        in whichever of the three class-info records the host asks for. */
    template <typename Info, typename AdapterQuery>
    tresult classInfo (int32 index, Info* info, AdapterQuery query)
    {
        if (info == nullptr || adapter == nullptr)
            return kInvalidArgument;

        if (index < numAdapterClasses)
            return (adapter->*query) (index, info);

        if (index != numAdapterClasses)
            return kInvalidArgument;

        std::memset (info, 0, sizeof (*info));
        std::memcpy (info->cid, compatibilityClassId, sizeof (TUID));
        info->cardinality = PClassInfo::kManyInstances;
        copyText (info->category, compatibilityCategory, PClassInfo::kCategorySize);
        copyText (info->name, JucePlugin_Name, PClassInfo::kNameSize);

        if constexpr (! std::is_same_v<Info, PClassInfo>)
        {
            info->classFlags = 0;
            copyText (info->vendor, JucePlugin_Manufacturer, PClassInfo2::kVendorSize);
            copyText (info->version, JucePlugin_VersionString, PClassInfo2::kVersionSize);
            copyText (info->sdkVersion, kVstVersionString, PClassInfo2::kVersionSize);
        }
        return kResultOk;
    }

    ~ModuleFactory() override
    {
        if (adapter != nullptr)
            adapter->release();
    }

    IPluginFactory3* adapter = nullptr;
};
} // namespace

//==============================================================================
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory();

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    return new ModuleFactory (JuceGetPluginFactory());
}
