/*
 * Drives one plug-in instance the way a VST3 host would and gives its view a run loop to live in.
 * Construction connects the handler and feeds the component's saved state back in. After that, bus
 * changes refresh a cached channel pair that each process call reads. On the view side,
 * registrations collect in two lists, and nothing is serviced until pump is called, so handlers
 * and timers run on the thread that calls it.
 */
#include "Vst3Host.h"

#include <public.sdk/source/common/memorystream.h>

#include <poll.h>

#include <algorithm>
#include <cstring>

namespace Steinberg
{
// The view interfaces' IDs; the SDK leaves their definition to the host.
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
DEF_CLASS_IID (Linux::IRunLoop)
DEF_CLASS_IID (Linux::IEventHandler)
DEF_CLASS_IID (Linux::ITimerHandler)
} // namespace Steinberg

namespace reliability::vst3
{
namespace
{
int channelsOf (Vst::SpeakerArrangement arrangement)
{
    // Each set bit is one speaker, and ANDing with the value less one clears the lowest set bit,
    // so the loop runs once per speaker: 0b11 becomes 0b10, then 0, giving 2. An empty arrangement
    // gives 0.
    int count = 0;
    for (; arrangement != 0; arrangement &= arrangement - 1)
        ++count;
    return count;
}
} // namespace

//==============================================================================
tresult PLUGIN_API ComponentHandler::queryInterface (const TUID iid, void** object)
{
    if (answerVst3Query<Vst::IComponentHandler> (iid, object, this) || answerVst3Query<FUnknown> (iid, object, this))
        return kResultOk;
    *object = nullptr;
    return kNoInterface;
}

//==============================================================================
PluginInstance::PluginInstance()
{
    // An incomplete instance gets no handler and keeps its channel pair at 0 and 0; the calls
    // below need the controller and processor.
    if (! isComplete())
        return;

    getController().setComponentHandler (&handler);
    processChannels = { inputChannels(), outputChannels() };

    // A host starts a fresh instance from the component's state.
    if (const auto state = saveState(); ! state.empty())
        restoreState (state);
}

PluginInstance::~PluginInstance()
{
    // The handler is a member and is not reference counted, so the controller must let go of it
    // here, before the member is destroyed.
    if (isComplete())
        getController().setComponentHandler (nullptr);
}

tresult PluginInstance::setup (double sampleRate, int32 maxBlockSize, int32 processMode)
{
    // The sample size is fixed at 32 bits to match the float buffers that process takes.
    Vst::ProcessSetup setup { processMode, Vst::kSample32, maxBlockSize, sampleRate };
    return getProcessor().setupProcessing (setup);
}

tresult PluginInstance::setActive (bool shouldBeActive)
{
    return getComponent().setActive (shouldBeActive);
}

tresult PluginInstance::setProcessing (bool shouldProcess)
{
    return getProcessor().setProcessing (shouldProcess);
}

tresult PluginInstance::setArrangement (Vst::SpeakerArrangement arrangement)
{
    return setArrangements (arrangement, arrangement);
}

tresult PluginInstance::setArrangements (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
{
    // One bus is offered in each direction. The channel pair is read back whatever the result, so
    // after a refusal it still holds what the component reports rather than what was asked for.
    const auto result = getProcessor().setBusArrangements (&input, 1, &output, 1);
    // Asking the component allocates; the audio thread uses what it said here.
    processChannels = { inputChannels(), outputChannels() };
    return result;
}

int PluginInstance::inputChannels() const
{
    // Starting from 0 means a failed query that leaves the value alone counts as no channels.
    Vst::SpeakerArrangement arrangement = 0;
    getProcessor().getBusArrangement (Vst::kInput, 0, arrangement);
    return channelsOf (arrangement);
}

int PluginInstance::outputChannels() const
{
    Vst::SpeakerArrangement arrangement = 0;
    getProcessor().getBusArrangement (Vst::kOutput, 0, arrangement);
    return channelsOf (arrangement);
}

tresult PluginInstance::process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples,
                                 Vst::IParameterChanges* inputChanges, Vst::IParameterChanges* outputChanges,
                                 Vst::ProcessContext* context)
{
    // The channel counts come from the cached pair, not from the buffers, so each buffer needs at
    // least that many channels.
    return Vst3PluginInstance::process (input.getArrayOfWritePointers(), processChannels.first, output.getArrayOfWritePointers(),
                                        processChannels.second, numSamples, inputChanges, outputChanges, context);
}

std::vector<double> PluginInstance::parameterValues() const
{
    std::vector<double> values;
    // Values follow the order of parameterIds(), so the same index in both lists means the same
    // parameter.
    for (const auto id : parameterIds())
        values.push_back (getController().getParamNormalized (id));
    return values;
}

std::vector<Vst::ParamID> PluginInstance::parameterIds() const
{
    std::vector<Vst::ParamID> ids;
    for (int32 i = 0; i < getController().getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        // An index whose info cannot be read is skipped, so the list can be shorter than the
        // parameter count.
        if (getController().getParameterInfo (i, info) == kResultOk)
            ids.push_back (info.id);
    }
    return ids;
}

//==============================================================================
tresult PLUGIN_API HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    ++resizes;
    // The request is counted even when it is rejected, and the view is resized before this call
    // returns.
    return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
}

tresult PLUGIN_API HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // One handler may watch several descriptors, each with its own entry; unregistering the
    // handler drops them all.
    handlers.push_back ({ handler, fd });
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& r) { return r.handler == handler; }),
                    handlers.end());
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // The first call falls due one full interval after registration.
    timers.push_back ({ handler, milliseconds, juce::Time::currentTimeMillis() + static_cast<juce::int64> (milliseconds) });
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }),
                  timers.end());
    return kResultTrue;
}

tresult PLUGIN_API HostFrame::queryInterface (const TUID iid, void** object)
{
    // Both bases derive from FUnknown, so a plain conversion would be ambiguous; going through
    // IPlugFrame gives the same identity pointer each time.
    if (answerVst3Query<IPlugFrame> (iid, object, this) || answerVst3Query<Linux::IRunLoop> (iid, object, this)
        || answerVst3Query<FUnknown> (iid, object, static_cast<IPlugFrame*> (this)))
        return kResultOk;
    *object = nullptr;
    return kNoInterface;
}

void HostFrame::pump (int rounds, int waitMilliseconds)
{
    for (int round = 0; round < rounds; ++round)
    {
        // Handlers may register and unregister while they run: work on a copy.
        const auto registered = handlers;
        std::vector<pollfd> fds;
        for (const auto& r : registered)
            fds.push_back ({ r.fd, POLLIN, 0 });

        // With no descriptors there is no wait at all, so rounds that have only timers follow each
        // other immediately.
        if (! fds.empty())
            poll (fds.data(), static_cast<nfds_t> (fds.size()), waitMilliseconds);

        for (size_t i = 0; i < fds.size(); ++i)
        {
            // poll reports hang-ups and errors without being asked, and the handler must hear of
            // them too.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            // A handler called earlier in this round may have unregistered this one, and its
            // pointer could then be dangling, so the live list is checked before the call.
            const auto stillRegistered = std::any_of (handlers.begin(), handlers.end(), [&] (const auto& r) {
                return r.handler == registered[i].handler && r.fd == registered[i].fd;
            });
            if (stillRegistered)
                registered[i].handler->onFDIsSet (registered[i].fd);
        }

        // The clock is read after the descriptors are serviced, so time spent waiting or in
        // handlers counts towards the timers.
        const auto now = juce::Time::currentTimeMillis();
        const auto dueTimers = timers;
        for (const auto& t : dueTimers)
            if (t.due <= now)
            {
                // The copy cannot be rearmed, so the live entry is found by handler. It is rearmed
                // before the callback and from now, so missed ticks are dropped: with an interval
                // of 50, due at 1000 and now at 1180, it fires once and is next due at 1230.
                for (auto& live : timers)
                    if (live.handler == t.handler)
                        live.due = now + static_cast<juce::int64> (t.interval);
                t.handler->onTimer();
            }
    }
}
} // namespace reliability::vst3
