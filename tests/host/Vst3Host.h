#pragma once

// A small VST3 host built on the published interfaces: it loads the built Ferrolume.vst3, holds
// instances (component, processor and controller, connected), feeds them blocks with parameter
// changes, saves and restores their state, and embeds their editor views in X windows with the run
// loop a Linux host offers them.

#include "host/ProductVst3Identity.h"
#include "host/Vst3Instance.h"
#include "host/Vst3ParameterChanges.h"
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

using productVst3::bypassParameterId;
using productVst3::parameterIdFor;

/** Parameter changes with storage reserved up front, as the audio thread may read them. */
using ParameterChanges = ::Vst3ParameterChanges;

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

/** One instance of the product as a host holds it, with a component handler that counts what the
    controller reports, started from the component's own state as a host starts a fresh instance. */
class PluginInstance : public Instance
{
public:
    PluginInstance();
    ~PluginInstance() override;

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
        @p output is the same buffer) into @p output, with the channels of the last arrangement. */
    tresult process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples,
                     Vst::IParameterChanges* inputChanges = nullptr, Vst::IParameterChanges* outputChanges = nullptr,
                     Vst::ProcessContext* context = nullptr);

    /** The controller's normalised value of every parameter, in its order. */
    std::vector<double> parameterValues() const;
    std::vector<Vst::ParamID> parameterIds() const;

private:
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
