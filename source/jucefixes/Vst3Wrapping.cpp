// What the wrappers around JUCE's (7.0.5 and 8.0.6) VST3 objects share; goes with them (see Vst3Wrapping.h
// for the test).

#include "Vst3Wrapping.h"

namespace vst3module
{
// The last two words of the ID are the plug-in's own manufacturer and plug-in codes, so wrappers
// built with different codes do not answer each other's query, and juceSideOf then passes such a
// peer through unchanged.
DECLARE_CLASS_IID (IJuceConnectionPoint, 0x5A1C0E37, 0x8B2D4F60, JucePlugin_ManufacturerCode, JucePlugin_PluginCode)
DEF_CLASS_IID (IJuceConnectionPoint)

Vst::IConnectionPoint* juceSideOf (Vst::IConnectionPoint* other)
{
    if (other == nullptr)
        return nullptr;

    // The query takes a reference that is given back on return, so the pointer returned is
    // borrowed: the caller must keep the other object alive while using it.
    const FUnknownPtr<IJuceConnectionPoint> wrapper (other);
    return wrapper != nullptr ? wrapper->getJuceConnectionPoint() : other;
}

bool hasBusChannel (Vst::IComponent& component, Vst::MediaType type, Vst::BusDirection direction, int32 busIndex, int32 channel)
{
    Vst::BusInfo bus {};
    // The component itself judges the bus index, and channelCount is read only once it has
    // accepted it. A bus of two channels passes channels 0 and 1 and refuses -1 and 2.
    return component.getBusInfo (type, direction, busIndex, bus) == kResultTrue && channel >= 0 && channel < bus.channelCount;
}

//==============================================================================
int32 PLUGIN_API GuardedUnitInfo::getUnitCount() { return juceUnits->getUnitCount(); }

// As with every forwarding method here, juceUnits must have been set before the first call.
tresult PLUGIN_API GuardedUnitInfo::getUnitInfo (int32 unitIndex, Vst::UnitInfo& info)
{
    // The count is asked for on each call rather than kept. With 3 units, indices 0 to 2 go on to
    // JUCE; -1 and 3 are refused with info left untouched.
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;

    return juceUnits->getUnitInfo (unitIndex, info);
}

int32 PLUGIN_API GuardedUnitInfo::getProgramListCount() { return juceUnits->getProgramListCount(); }

tresult PLUGIN_API GuardedUnitInfo::getProgramListInfo (int32 listIndex, Vst::ProgramListInfo& info)
{
    // With no program lists the count is 0, so even index 0 is refused here.
    if (listIndex < 0 || listIndex >= getProgramListCount())
        return kResultFalse;

    return juceUnits->getProgramListInfo (listIndex, info);
}

// listId is an ID and not an index, so the range check of getProgramListInfo cannot be applied to
// it; both arguments go on as they came.
tresult PLUGIN_API GuardedUnitInfo::getProgramName (Vst::ProgramListID listId, int32 programIndex, Vst::String128 name)
{
    return juceUnits->getProgramName (listId, programIndex, name);
}

tresult PLUGIN_API GuardedUnitInfo::getProgramInfo (Vst::ProgramListID listId, int32 programIndex, Vst::CString attributeId,
                                                    Vst::String128 attributeValue)
{
    return juceUnits->getProgramInfo (listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API GuardedUnitInfo::hasProgramPitchNames (Vst::ProgramListID listId, int32 programIndex)
{
    return juceUnits->hasProgramPitchNames (listId, programIndex);
}

tresult PLUGIN_API GuardedUnitInfo::getProgramPitchName (Vst::ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                         Vst::String128 name)
{
    return juceUnits->getProgramPitchName (listId, programIndex, midiPitch, name);
}

Vst::UnitID PLUGIN_API GuardedUnitInfo::getSelectedUnit() { return juceUnits->getSelectedUnit(); }

tresult PLUGIN_API GuardedUnitInfo::selectUnit (Vst::UnitID unitId) { return juceUnits->selectUnit (unitId); }

tresult PLUGIN_API GuardedUnitInfo::getUnitByBus (Vst::MediaType type, Vst::BusDirection direction, int32 busIndex,
                                                  int32 channel, Vst::UnitID& unitId)
{
    auto* busOwner = getBusOwner();
    // The null test has to come first, as hasBusChannel takes a reference. While the owner is
    // unknown no bus can be confirmed, so the answer is no, and unitId keeps its old value.
    if (busOwner == nullptr || ! hasBusChannel (*busOwner, type, direction, busIndex, channel))
        return kResultFalse;

    return juceUnits->getUnitByBus (type, direction, busIndex, channel, unitId);
}

tresult PLUGIN_API GuardedUnitInfo::setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data)
{
    return juceUnits->setUnitProgramData (listOrUnitId, programIndex, data);
}
} // namespace vst3module
