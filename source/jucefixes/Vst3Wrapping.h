#pragma once

// JUCE's (7.0.5 and 8.0.6) VST3 objects cannot be guarded from outside without wrapping every interface they
// offer: a wrapper answering some interfaces and leaving the rest to JUCE splits the object's COM
// identity. Goes with the wrappers that need it (Vst3ObjectIdentity.* is the test that shows an
// identity split).
//
// What the module's wrappers around JUCE's VST3 objects share. A wrapper answers every query
// itself, forwarding each interface that JUCE's object offers, so that hosts see one object with
// one identity and one reference count, and every call passes the wrapper's checks first.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <atomic>

namespace vst3module
{
using namespace Steinberg;

/** Reference counting for the module's objects; each starts with one reference. */
template <typename... Interfaces>
class RefCounted : public Interfaces...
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

/** Answers a query for @p Interface with the object's own, reached through @p Base where the
    object inherits the interface more than once (FUnknown, IPluginBase). */
template <typename Interface, typename Base = Interface, typename Object>
bool queryFor (Object& object, const TUID requested, void** result)
{
    if (! FUnknownPrivate::iidEqual (requested, Interface::iid))
        return false;

    auto* base = static_cast<Base*> (&object);
    base->addRef();
    *result = static_cast<Interface*> (base);
    return true;
}

/** As queryFor, for an interface the object offers only when JUCE's object has it too. */
template <typename Interface, typename Base = Interface, typename Object, typename JuceInterface>
bool queryForwarded (Object& object, const JuceInterface& juceInterface, const TUID requested, void** result)
{
    return juceInterface != nullptr && queryFor<Interface, Base> (object, requested, result);
}

//==============================================================================
/** Offered by the wrappers only: the connection point of JUCE's object behind one. JUCE's
    component and controller find each other through private interfaces of JUCE that they ask
    their peer for when connected, and the wrappers do not offer those (they would hand out JUCE's
    objects, unguarded and with identities of their own); so when a host connects two wrappers,
    each connects its JUCE object to the other's. */
class IJuceConnectionPoint : public FUnknown
{
public:
    /** No reference is added: it lives as long as the wrapper. */
    virtual Vst::IConnectionPoint* PLUGIN_API getJuceConnectionPoint() = 0;

    static const FUID iid;
};

/** What to hand JUCE's connect or disconnect for the host's @p other: JUCE's own connection point
    when @p other is one of the wrappers, else @p other itself. */
Vst::IConnectionPoint* juceSideOf (Vst::IConnectionPoint* other);

/** Whether @p component has the bus, and the bus the channel. */
bool hasBusChannel (Vst::IComponent& component, Vst::MediaType type, Vst::BusDirection direction, int32 busIndex, int32 channel);

//==============================================================================
/** JUCE's IUnitInfo, answering no for units, program lists and buses that do not exist. JUCE
    (7.0.5) reads its parameter groups at unitIndex - 1, which overflows for the lowest index;
    describes program list 0 whether or not it has one; and relates every bus, existing or not, to
    the root unit. Every other call is JUCE's: it checks program list IDs and program indices
    itself, and answers the program data and pitch name calls with kNotImplemented whatever they
    are given. */
class GuardedUnitInfo : public Vst::IUnitInfo
{
public:
    int32 PLUGIN_API getUnitCount() override;
    tresult PLUGIN_API getUnitInfo (int32 unitIndex, Vst::UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override;
    tresult PLUGIN_API getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName (Vst::ProgramListID listId, int32 programIndex, Vst::String128 name) override;
    tresult PLUGIN_API getProgramInfo (Vst::ProgramListID listId, int32 programIndex, Vst::CString attributeId,
                                       Vst::String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames (Vst::ProgramListID listId, int32 programIndex) override;
    tresult PLUGIN_API getProgramPitchName (Vst::ProgramListID listId, int32 programIndex, int16 midiPitch,
                                            Vst::String128 name) override;
    Vst::UnitID PLUGIN_API getSelectedUnit() override;
    tresult PLUGIN_API selectUnit (Vst::UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus (Vst::MediaType type, Vst::BusDirection direction, int32 busIndex, int32 channel,
                                     Vst::UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data) override;

protected:
    virtual ~GuardedUnitInfo() = default;

    /** The component whose buses the units belong to, if known. */
    virtual Vst::IComponent* getBusOwner() = 0;

    /** JUCE's unit info; the deriving wrapper sets it. */
    FUnknownPtr<Vst::IUnitInfo> juceUnits;
};

//==============================================================================
/** A wrapper around JUCE's audio component (which keeps @p juceComponent's reference), and around
    JUCE's edit controller (which keeps @p juceController's); each returns the wrapper's FUnknown,
    with one reference. */
FUnknown* createGuardedComponent (Vst::IComponent* juceComponent);
FUnknown* createGuardedController (Vst::IEditController* juceController);
} // namespace vst3module
