// JUCE's (7.0.5 and 8.0.6) VST3 controller looks parameters up by index with a checked at(), so a host asking
// for an index outside the parameters gets a C++ exception thrown through the C interface; units,
// program lists and buses go unchecked too. Goes when JUCE's controller checks what hosts hand it:
// when the VST3 tests Vst3UnknownInput.*, Vst3ObjectIdentity.* and Vst3ModuleTest.* pass without
// the wrappers.
//
// The module's edit controller: JUCE's, behind a wrapper that offers each of its interfaces
// (forwarding every call), so that hosts see one object whichever interface they reach it
// through, and that refuses parameter indices JUCE cannot look up, and units and buses that do
// not exist.

#include "Vst3HostNotifications.h"
#include "Vst3Wrapping.h"

#include <pluginterfaces/base/iupdatehandler.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>

// JUCE's MIDI controller emulation looks its tables up with the channel and controller numbers the
// host gives getMidiControllerAssignment, unchecked. Without it, JUCE refuses every assignment,
// and the wrapper can pass the call on as it is.
#if JucePlugin_WantsMidiInput && (! defined(JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS) || JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS)
 #error "The controller wrapper passes MIDI controller assignments on unchecked"
#endif

#if JucePlugin_Enable_ARA
 #error "The controller wrapper does not offer JUCE's view embedding interface"
#endif

namespace vst3module
{
namespace
{
/** JUCE's edit controller as hosts see it. JUCE (7.0.5) takes getParameterInfo from the VST3
    SDK, which looks the index up with a checked at(): an index outside the parameters throws
    std::out_of_range through the host's call, which ends the host. The wrapper refuses such an
    index instead. Parameter IDs need no care: the SDK looks those up in a map, and answers one it
    does not know with kResultFalse, or 0 from getParamNormalized.

    The controller relates units to the buses of the component it is connected to; it learns that
    component when a host connects the two wrappers directly, and relates no bus while it does not
    know it.

    Nothing but the wrapper leads to JUCE's object: JUCE also answers queries for its own classes
    (the controller itself, the processor it is connected to, and the SDK's base object), which
    the wrapper refuses. */
class GuardedController final : public RefCounted<Vst::IEditController, Vst::IEditController2, Vst::IConnectionPoint,
                                                  Vst::IMidiMapping, GuardedUnitInfo, Vst::ChannelContext::IInfoListener,
                                                  IDependent, IJuceConnectionPoint>
{
public:
    explicit GuardedController (Vst::IEditController* juceController)
        : controller (juceController, false),
          controller2 (juceController),
          connection (juceController),
          midiMapping (juceController),
          infoListener (juceController),
          dependent (juceController)
    {
        juceUnits = FUnknownPtr<Vst::IUnitInfo> (juceController);
    }

    tresult PLUGIN_API queryInterface (const TUID requested, void** result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        *result = nullptr;

        if (queryFor<Vst::IEditController> (*this, requested, result)
            || queryFor<IPluginBase, Vst::IEditController> (*this, requested, result)
            || queryFor<FUnknown, Vst::IEditController> (*this, requested, result)
            || queryForwarded<Vst::IEditController2> (*this, controller2, requested, result)
            || queryForwarded<Vst::IConnectionPoint> (*this, connection, requested, result)
            || queryForwarded<IJuceConnectionPoint> (*this, connection, requested, result)
            || queryForwarded<Vst::IMidiMapping> (*this, midiMapping, requested, result)
            || queryForwarded<Vst::IUnitInfo> (*this, juceUnits, requested, result)
            || queryForwarded<Vst::ChannelContext::IInfoListener> (*this, infoListener, requested, result)
            || queryForwarded<IDependent> (*this, dependent, requested, result))
            return kResultOk;

        return kNoInterface;
    }

    //==============================================================================
    tresult PLUGIN_API initialize (FUnknown* context) override { return controller->initialize (context); }

    tresult PLUGIN_API terminate() override
    {
        busOwner = nullptr; // JUCE disconnects from its peer as it terminates
        return controller->terminate();
    }

    //==============================================================================
    tresult PLUGIN_API setComponentState (IBStream* state) override
    {
        const ScopedHostStateCall stateCall;
        return controller->setComponentState (state);
    }

    tresult PLUGIN_API setState (IBStream* state) override
    {
        const ScopedHostStateCall stateCall;
        return controller->setState (state);
    }

    tresult PLUGIN_API getState (IBStream* state) override { return controller->getState (state); }
    int32 PLUGIN_API getParameterCount() override { return controller->getParameterCount(); }

    tresult PLUGIN_API getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info) override
    {
        if (paramIndex < 0 || paramIndex >= getParameterCount())
            return kResultFalse;

        return controller->getParameterInfo (paramIndex, info);
    }

    tresult PLUGIN_API getParamStringByValue (Vst::ParamID id, Vst::ParamValue valueNormalized, Vst::String128 string) override
    {
        return controller->getParamStringByValue (id, valueNormalized, string);
    }

    tresult PLUGIN_API getParamValueByString (Vst::ParamID id, Vst::TChar* string, Vst::ParamValue& valueNormalized) override
    {
        return controller->getParamValueByString (id, string, valueNormalized);
    }

    Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue valueNormalized) override
    {
        return controller->normalizedParamToPlain (id, valueNormalized);
    }

    Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plainValue) override
    {
        return controller->plainParamToNormalized (id, plainValue);
    }

    Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID id) override { return controller->getParamNormalized (id); }

    tresult PLUGIN_API setParamNormalized (Vst::ParamID id, Vst::ParamValue value) override
    {
        return controller->setParamNormalized (id, value);
    }

    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
        return controller->setComponentHandler (notifications.forHost (handler));
    }

    IPlugView* PLUGIN_API createView (FIDString name) override { return controller->createView (name); }

    //==============================================================================
    tresult PLUGIN_API setKnobMode (Vst::KnobMode mode) override { return controller2->setKnobMode (mode); }
    tresult PLUGIN_API openHelp (TBool onlyCheck) override { return controller2->openHelp (onlyCheck); }
    tresult PLUGIN_API openAboutBox (TBool onlyCheck) override { return controller2->openAboutBox (onlyCheck); }

    //==============================================================================
    tresult PLUGIN_API connect (Vst::IConnectionPoint* other) override
    {
        const auto result = connection->connect (juceSideOf (other));
        if (result == kResultOk)
            busOwner = FUnknownPtr<Vst::IComponent> (other);
        return result;
    }

    tresult PLUGIN_API disconnect (Vst::IConnectionPoint* other) override
    {
        const auto result = connection->disconnect (juceSideOf (other));
        if (result == kResultOk)
            busOwner = nullptr;
        return result;
    }

    tresult PLUGIN_API notify (Vst::IMessage* message) override { return connection->notify (message); }

    Vst::IConnectionPoint* PLUGIN_API getJuceConnectionPoint() override { return connection; }

    //==============================================================================
    tresult PLUGIN_API getMidiControllerAssignment (int32 busIndex, int16 channel, Vst::CtrlNumber midiControllerNumber,
                                                    Vst::ParamID& id) override
    {
        return midiMapping->getMidiControllerAssignment (busIndex, channel, midiControllerNumber, id);
    }

    //==============================================================================
    tresult PLUGIN_API setChannelContextInfos (Vst::IAttributeList* list) override
    {
        return infoListener->setChannelContextInfos (list);
    }

    void PLUGIN_API update (FUnknown* changedUnknown, int32 message) override { dependent->update (changedUnknown, message); }

private:
    ~GuardedController() override = default;

    Vst::IComponent* getBusOwner() override { return busOwner; }

    IPtr<Vst::IEditController> controller;
    FUnknownPtr<Vst::IEditController2> controller2;
    FUnknownPtr<Vst::IConnectionPoint> connection;
    FUnknownPtr<Vst::IMidiMapping> midiMapping;
    FUnknownPtr<Vst::ChannelContext::IInfoListener> infoListener;
    FUnknownPtr<IDependent> dependent;
    FUnknownPtr<Vst::IComponent> busOwner;
    HostNotifications notifications;
};
} // namespace

FUnknown* createGuardedController (Vst::IEditController* juceController)
{
    return static_cast<Vst::IEditController*> (new GuardedController (juceController));
}
} // namespace vst3module
