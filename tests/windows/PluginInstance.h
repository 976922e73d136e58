#pragma once

#include "host/Vst3Pointers.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <vector>

/** One plug-in instance as a host holds it: the audio component created from the given class,
    its edit controller, initialised and connected to each other. Either may be empty when the
    factory refused to create it. */
class PluginInstance
{
public:
    PluginInstance (Steinberg::IPluginFactory& factory, const Steinberg::TUID componentClass);
    ~PluginInstance();

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    bool isComplete() const noexcept { return component != nullptr && controller != nullptr && processor != nullptr; }

    Steinberg::Vst::IComponent& getComponent() const { return *component; }
    Steinberg::Vst::IEditController& getController() const { return *controller; }
    Steinberg::Vst::IAudioProcessor& getProcessor() const { return *processor; }

    /** Prepares for 32-bit processing in real time and switches processing on. */
    bool startProcessing (double sampleRate, int maximumBlockSize);
    void stopProcessing();

    /** The component's state, as the host stores it in a project. */
    std::vector<char> saveState() const;

    /** Hands a stored state to the component and then to the controller, as a host does when it
        opens a project; returns what the component answered. */
    Steinberg::tresult restoreState (const std::vector<char>& state) const;

private:
    Vst3Ptr<Steinberg::Vst::IComponent> component;
    Vst3Ptr<Steinberg::Vst::IEditController> controller;
    Vst3Ptr<Steinberg::Vst::IAudioProcessor> processor;
    Vst3Ptr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
    bool processing = false;
};
