// JUCE's (7.0.5 and 8.0.6) VST3 client offers no compatibility class, hands every GetPluginFactory call the
// same factory, and hosts reach its component and controller unguarded (see the wrappers). Goes
// when JUCE's own factory does all three, leaving GetPluginFactory to it: when Vst3ModuleTest.* and
// the wrappers' tests (see them) pass with JUCE's factory.
//
// The module's VST3 entry point. The plug-in client's own factory (compiled under the name
// JuceGetPluginFactory) supplies the audio component and the edit controller; this factory wraps
// it so that every GetPluginFactory call hands out a new factory object, adds the compatibility
// class that tells hosts which older plug-in classes this one replaces, and puts the component
// and the controller behind wrappers that check what hosts hand them before JUCE sees it
// (Vst3GuardedComponent.cpp, Vst3GuardedController.cpp).
//
// Everything here is generic: names, codes and version come from the plug-in target's settings.

#undef GetPluginFactory

#include "Vst3Wrapping.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/vsttypes.h>

#include <cstring>
#include <type_traits>

using namespace Steinberg;
using vst3module::queryFor;
using vst3module::RefCounted;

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
constexpr int32 numAdapterClasses = 2; // the audio component and the edit controller

const TUID compatibilityClassId = INLINE_UID (0xABCDEF01, 0xC0DEF00D, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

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
/** Puts a newly made object of JUCE's behind the wrapper its kind needs: the audio component and
    the edit controller are wrapped; @p result holds the requested interface of the object (of the
    wrapper, when there is one) and keeps it so. */
tresult wrapJuceObject (FIDString interfaceId, void** result)
{
    auto* object = static_cast<FUnknown*> (*result);
    FUnknown* wrapper = nullptr;

    if (FUnknownPtr<Vst::IComponent> component (object); component != nullptr)
        wrapper = vst3module::createGuardedComponent (component.take());
    else if (FUnknownPtr<Vst::IEditController> controller (object); controller != nullptr)
        wrapper = vst3module::createGuardedController (controller.take());

    if (wrapper == nullptr)
        return kResultOk;

    object->release();
    *result = nullptr;
    const auto outcome = wrapper->queryInterface (interfaceId, result);
    wrapper->release();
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
            return outcome == kResultOk && *result != nullptr ? wrapJuceObject (interfaceId, result) : outcome;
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
