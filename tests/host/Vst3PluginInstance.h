#pragma once

#include "host/Vst3Pointers.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstddef>
#include <vector>

/** One plug-in instance as a host holds it: the audio component created from the given class and
    its edit controller, initialised and connected to each other. Either may be missing when the
    factory refuses to create it; isComplete says whether all is there. The factory must outlive
    the instance. Uses only the published interfaces, so the Linux tests and the Windows test host
    share it. */
class Vst3PluginInstance
{
public:
    Vst3PluginInstance (Steinberg::IPluginFactory* factory, const Steinberg::TUID componentClass);
    virtual ~Vst3PluginInstance();

    Vst3PluginInstance (const Vst3PluginInstance&) = delete;
    Vst3PluginInstance& operator= (const Vst3PluginInstance&) = delete;

    bool isComplete() const noexcept { return component != nullptr && controller != nullptr && processor != nullptr; }

    Steinberg::Vst::IComponent& getComponent() const { return *component; }
    Steinberg::Vst::IEditController& getController() const { return *controller; }
    Steinberg::Vst::IAudioProcessor& getProcessor() const { return *processor; }

    /** Sets up 32-bit processing, activates the component and switches processing on. */
    bool startProcessing (double sampleRate, int maximumBlockSize, Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    /** Undoes startProcessing; does nothing when it did not succeed. */
    void stopProcessing();

    /** One call of process with one input and one output bus of 32-bit samples; @p outputs may be
        @p inputs for processing in place. With no buffers at all, the call carries no buses and
        only the parameter changes, as a host flushes them. */
    Steinberg::tresult process (float* const* inputs, int inputChannels, float* const* outputs, int outputChannels, int numSamples,
                                Steinberg::Vst::IParameterChanges* inputChanges = nullptr,
                                Steinberg::Vst::IParameterChanges* outputChanges = nullptr,
                                Steinberg::Vst::ProcessContext* context = nullptr);

    /** The component's state, as the host stores it in a project. */
    std::vector<char> saveState() const;

    /** Hands a stored state to the component and then to the controller, as a host does when it
        opens a project; returns what the component answered. */
    Steinberg::tresult restoreState (const void* data, size_t size) const;
    Steinberg::tresult restoreState (const std::vector<char>& state) const { return restoreState (state.data(), state.size()); }

private:
    Vst3Ptr<Steinberg::Vst::IComponent> component;
    Vst3Ptr<Steinberg::Vst::IEditController> controller;
    Vst3Ptr<Steinberg::Vst::IAudioProcessor> processor;
    Vst3Ptr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
    bool processing = false;
};

/** The state @p component saves; empty when it refuses. */
std::vector<char> saveComponentState (Steinberg::Vst::IComponent& component);

/** A stream holding @p size bytes from @p data, positioned at its start. */
Vst3Ptr<Steinberg::MemoryStream> streamOf (const void* data, size_t size);
