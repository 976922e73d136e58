#pragma once

// A small VST3 host built on the published interfaces: it loads the built Ferrolume.vst3, holds
// instances (component, processor and controller, connected), feeds them blocks with parameter
// changes, saves and restores their state, and embeds their editor views in X windows with the run
// loop a Linux host offers them.

#include "host/Vst3Module.h"
#include "host/Vst3Pointers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <atomic>
#include <memory>
#include <vector>

namespace reliability::vst3
{
using namespace Steinberg;

/** The built product module, loaded once for the process. */
Vst3Module& productModule();

/** The VST3 parameter ID of a parameter id text, as the adapter computes it. */
Vst::ParamID parameterIdFor (const char* id);

constexpr Vst::ParamID bypassParameterId = 0x62797073; // "byps"

/** Parameter changes as a host hands them to process(): one queue per parameter, each with points
    at sample offsets. Storage is reserved up front, so filling and reading it does not allocate. */
class ParameterChanges final : public Vst::IParameterChanges
{
public:
    ParameterChanges (int maxParameters, int maxPointsPerParameter);

    void clear();

    /** Appends a point to the parameter's queue, creating the queue on first use. False when full. */
    bool addPoint (Vst::ParamID id, int32 offset, double value);

    int32 PLUGIN_API getParameterCount() override;
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override { return 1; } // owned by the host, on its stack
    uint32 PLUGIN_API release() override { return 1; }

    /** The last value given to a parameter, if any. */
    bool lastValue (Vst::ParamID id, double& value) const;

private:
    class Queue final : public Vst::IParamValueQueue
    {
    public:
        Vst::ParamID id = 0;
        std::vector<std::pair<int32, double>> points;

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return static_cast<int32> (points.size()); }
        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override;
        tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override;

        tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    std::vector<Queue> queues;
    int numQueues = 0;
};

/** Notes what the controller tells the host; the edits it reports count as the host's. */
class ComponentHandler final : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override
    {
        ++gestures;
        return kResultOk;
    }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override
    {
        ++restarts;
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::atomic<int> gestures { 0 }, edits { 0 }, restarts { 0 };
};

/** One plug-in instance as a host holds it. */
class PluginInstance
{
public:
    PluginInstance();
    ~PluginInstance();

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    bool isValid() const noexcept { return component != nullptr && processor != nullptr && controller != nullptr; }

    Vst::IComponent& getComponent() const { return *component; }
    Vst::IAudioProcessor& getProcessor() const { return *processor; }
    Vst::IEditController& getController() const { return *controller; }
    ComponentHandler& getHandler() noexcept { return handler; }

    tresult setup (double sampleRate, int32 maxBlockSize, int32 processMode = Vst::kRealtime);
    tresult setActive (bool shouldBeActive);
    tresult setProcessing (bool shouldProcess);

    /** Asks for the same arrangement on the input and the output bus. */
    tresult setArrangement (Vst::SpeakerArrangement arrangement);
    tresult setArrangements (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output);
    /** Channels of the main input and output bus as the component reports them now. */
    int inputChannels() const;
    int outputChannels() const;

    /** One call of process: numSamples of input (read from @p input, or processed in place when
        @p output is the same buffer) into @p output. */
    tresult process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples,
                     Vst::IParameterChanges* inputChanges = nullptr, Vst::IParameterChanges* outputChanges = nullptr,
                     Vst::ProcessContext* context = nullptr);

    std::vector<char> saveState() const;
    /** The component's setState, then the controller's setComponentState, as a host restores. */
    tresult restoreState (const std::vector<char>& bytes) const;
    tresult restoreState (const void* data, size_t size) const;

    /** The controller's normalised value of every parameter, in its order. */
    std::vector<double> parameterValues() const;
    std::vector<Vst::ParamID> parameterIds() const;

private:
    Vst3Ptr<IPluginFactory> factory;
    Vst3Ptr<Vst::IComponent> component;
    Vst3Ptr<Vst::IAudioProcessor> processor;
    Vst3Ptr<Vst::IEditController> controller;
    Vst3Ptr<Vst::IConnectionPoint> componentPoint, controllerPoint;
    ComponentHandler handler;
    std::pair<int, int> processChannels { 0, 0 }; // input and output channels of the buses
};

/** The plug frame and run loop a Linux host gives a view: the view registers the file
    descriptors and timers it needs serviced, and pump services them on the calling thread. */
class HostFrame final : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override;

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override;
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override;
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override;
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    /** Services what is ready, waiting up to @p waitMilliseconds for something to become ready,
        @p rounds times. */
    void pump (int rounds, int waitMilliseconds = 1);

    bool hasRegistrations() const noexcept { return ! handlers.empty() || ! timers.empty(); }
    int resizeRequests() const noexcept { return resizes; }

private:
    struct Registration
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };
    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval interval;
        juce::int64 due;
    };

    std::vector<Registration> handlers;
    std::vector<Timer> timers;
    int resizes = 0;
};
} // namespace reliability::vst3
