// The LV2 module's entry points. JUCE's LV2 client (compiled with its entry points renamed
// JuceLv2Descriptor and JuceLv2UiDescriptor) does the work; the descriptors here wrap it so that
// the plug-in reads its event input through Lv2SongPositionSupplement, which gives JUCE the song
// position that hosts send as a bar and a beat (Lv2SongPosition.h), and so that JUCE reads the
// host's whole-number options in whatever size the host gives them (Lv2IntegerOptions.h).
//
// The plug-in's handle is a wrapper around JUCE's; everything of JUCE's that receives a handle
// (the state interface, and the UI through the instance-access feature) is handed JUCE's own.
// Everything here is generic: the port layout comes from the processor the module makes.

#undef lv2_descriptor
#undef lv2ui_descriptor

#include "framework/lv2/Lv2IntegerOptions.h"
#include "framework/lv2/Lv2SongPosition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <memory>
#include <vector>

extern "C" const LV2_Descriptor* JuceLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* JuceLv2UiDescriptor (uint32_t index);

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// JUCE's Turtle writer asks the descriptor for this; it takes no plug-in handle.
constexpr const char* juceTurtleRecallUri = "https://lv2-extensions.juce.com/turtle_recall";

const LV2_Descriptor& juceDescriptor() { return *JuceLv2Descriptor (0); }

/** JUCE's client numbers the audio inputs, then the audio outputs, then its event input. */
uint32_t eventInputPort()
{
    static const auto port = [] {
        const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
        return static_cast<uint32_t> (processor->getTotalNumInputChannels() + processor->getTotalNumOutputChannels());
    }();
    return port;
}

struct Instance
{
    LV2_Handle juce = nullptr;
    uint32_t eventPort = 0;
    Lv2SongPositionSupplement positions;
    const LV2_Atom_Sequence* hostEvents = nullptr;
};

Instance& instanceOf (LV2_Handle handle) { return *static_cast<Instance*> (handle); }

template <typename Data>
Data findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return static_cast<Data> ((*feature)->data);

    return nullptr;
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto* map = findFeature<const LV2_URID_Map*> (features, LV2_URID__map);

    if (map == nullptr)
        return nullptr;

    // JUCE reads the options while it starts, and keeps none of them.
    Lv2IntegerOptions options (findFeature<const LV2_Options_Option*> (features, LV2_OPTIONS__options), *map);
    auto* inner = juceDescriptor().instantiate (&juceDescriptor(), sampleRate, bundlePath, options.features (features));

    if (inner == nullptr)
        return nullptr;

    return new Instance { inner, eventInputPort(), Lv2SongPositionSupplement (*map, sampleRate), nullptr };
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto& instance = instanceOf (handle);

    if (port == instance.eventPort)
        instance.hostEvents = static_cast<const LV2_Atom_Sequence*> (data);

    juceDescriptor().connect_port (instance.juce, port, data);
}

void activate (LV2_Handle handle) { juceDescriptor().activate (instanceOf (handle).juce); }

void run (LV2_Handle handle, uint32_t numFrames)
{
    auto& instance = instanceOf (handle);

    if (instance.hostEvents != nullptr)
    {
        const auto* events = instance.positions.supplement (instance.hostEvents);
        juceDescriptor().connect_port (instance.juce, instance.eventPort, const_cast<LV2_Atom_Sequence*> (events));
    }

    juceDescriptor().run (instance.juce, numFrames);
}

void deactivate (LV2_Handle handle) { juceDescriptor().deactivate (instanceOf (handle).juce); }

void cleanup (LV2_Handle handle)
{
    std::unique_ptr<Instance> instance (&instanceOf (handle));
    juceDescriptor().cleanup (instance->juce);
}

const LV2_State_Interface& juceStateInterface()
{
    return *static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags, const LV2_Feature* const* features)
{
    return juceStateInterface().save (instanceOf (handle).juce, store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t flags, const LV2_Feature* const* features)
{
    return juceStateInterface().restore (instanceOf (handle).juce, retrieve, state, flags, features);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface stateInterface { saveState, restoreState };

    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return juceDescriptor().extension_data (uri) != nullptr ? &stateInterface : nullptr;

    // Only extensions that take no plug-in handle are handed on as they are.
    if (std::strcmp (uri, juceTurtleRecallUri) == 0)
        return juceDescriptor().extension_data (uri);

    return nullptr;
}

//==============================================================================
/** JUCE's editor reaches the plug-in through the instance-access feature: it is handed JUCE's
    own handle in place of the wrapper. */
LV2UI_Handle instantiateUi (const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    auto* plugin = findFeature<LV2_Handle> (features, LV2_INSTANCE_ACCESS_URI);
    const LV2_Feature innerAccess { LV2_INSTANCE_ACCESS_URI, plugin != nullptr ? instanceOf (plugin).juce : nullptr };

    std::vector<const LV2_Feature*> innerFeatures;

    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        innerFeatures.push_back (std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0 ? &innerAccess : *feature);

    innerFeatures.push_back (nullptr);

    const auto* juceUi = JuceLv2UiDescriptor (0);
    juce::ignoreUnused (descriptor);
    return juceUi->instantiate (juceUi, pluginUri, bundlePath, write, controller, widget, innerFeatures.data());
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0 || JuceLv2Descriptor (0) == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor { juceDescriptor().URI, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData };
    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* juceUi = JuceLv2UiDescriptor (index);

    if (juceUi == nullptr)
        return nullptr;

    static const LV2UI_Descriptor descriptor = [juceUi] {
        auto copy = *juceUi;
        copy.instantiate = instantiateUi;
        return copy;
    }();
    return &descriptor;
}
