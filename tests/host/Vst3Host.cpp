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
/** Answers a query for @p Interface with @p as (the objects here are owned by the host and keep
    no count). */
template <typename Interface>
bool answer (const TUID iid, void** object, Interface* as)
{
    if (FUnknownPrivate::iidEqual (iid, Interface::iid))
    {
        *object = as;
        return true;
    }
    return false;
}

constexpr const char* componentClassId = "ABCDEF019182FAEB5172766E54737279";

int channelsOf (Vst::SpeakerArrangement arrangement)
{
    int count = 0;
    for (; arrangement != 0; arrangement &= arrangement - 1)
        ++count;
    return count;
}
} // namespace

Vst3Module& productModule()
{
    static Vst3Module module (FERROLUME_VST3_MODULE);
    return module;
}

Vst::ParamID parameterIdFor (const char* id)
{
    uint32 h = 0;
    for (; *id != 0; ++id)
        h = 31u * h + static_cast<uint32> (*id);
    return h & 0x7fffffffu;
}

//==============================================================================
ParameterChanges::ParameterChanges (int maxParameters, int maxPointsPerParameter)
    : queues (static_cast<size_t> (maxParameters))
{
    for (auto& queue : queues)
        queue.points.reserve (static_cast<size_t> (maxPointsPerParameter));
}

void ParameterChanges::clear()
{
    for (int i = 0; i < numQueues; ++i)
        queues[static_cast<size_t> (i)].points.clear();
    numQueues = 0;
}

bool ParameterChanges::addPoint (Vst::ParamID id, int32 offset, double value)
{
    int32 index = 0;
    auto* queue = addParameterData (id, index);
    int32 pointIndex = 0;
    return queue != nullptr && queue->addPoint (offset, value, pointIndex) == kResultOk;
}

int32 PLUGIN_API ParameterChanges::getParameterCount()
{
    return numQueues;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < numQueues ? &queues[static_cast<size_t> (index)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    for (int i = 0; i < numQueues; ++i)
        if (queues[static_cast<size_t> (i)].id == id)
        {
            index = i;
            return &queues[static_cast<size_t> (i)];
        }

    if (numQueues == static_cast<int> (queues.size()))
        return nullptr;

    index = numQueues++;
    auto& queue = queues[static_cast<size_t> (index)];
    queue.id = id;
    queue.points.clear();
    return &queue;
}

bool ParameterChanges::lastValue (Vst::ParamID id, double& value) const
{
    for (int i = 0; i < numQueues; ++i)
    {
        const auto& queue = queues[static_cast<size_t> (i)];
        if (queue.id == id && ! queue.points.empty())
        {
            value = queue.points.back().second;
            return true;
        }
    }
    return false;
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** object)
{
    if (answer<Vst::IParameterChanges> (iid, object, this) || answer<FUnknown> (iid, object, this))
        return kResultOk;
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ParameterChanges::Queue::getPoint (int32 index, int32& offset, Vst::ParamValue& value)
{
    if (index < 0 || index >= static_cast<int32> (points.size()))
        return kResultFalse;
    offset = points[static_cast<size_t> (index)].first;
    value = points[static_cast<size_t> (index)].second;
    return kResultTrue;
}

tresult PLUGIN_API ParameterChanges::Queue::addPoint (int32 offset, Vst::ParamValue value, int32& index)
{
    if (points.size() == points.capacity())
        return kResultFalse;
    index = static_cast<int32> (points.size());
    points.emplace_back (offset, value);
    return kResultOk;
}

tresult PLUGIN_API ParameterChanges::Queue::queryInterface (const TUID iid, void** object)
{
    if (answer<Vst::IParamValueQueue> (iid, object, this) || answer<FUnknown> (iid, object, this))
        return kResultOk;
    *object = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ComponentHandler::queryInterface (const TUID iid, void** object)
{
    if (answer<Vst::IComponentHandler> (iid, object, this) || answer<FUnknown> (iid, object, this))
        return kResultOk;
    *object = nullptr;
    return kNoInterface;
}

//==============================================================================
PluginInstance::PluginInstance() : factory (productModule().createFactory())
{
    if (factory == nullptr)
        return;

    FUID id;
    id.fromString (componentClassId);
    TUID cid;
    id.toTUID (cid);

    void* object = nullptr;
    if (factory->createInstance (cid, Vst::IComponent::iid, &object) != kResultOk)
        return;
    component.reset (static_cast<Vst::IComponent*> (object));
    component->initialize (nullptr);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    processor = queryVst3<Vst::IAudioProcessor> (component.get());

    TUID controllerId;
    component->getControllerClassId (controllerId);
    object = nullptr;
    if (factory->createInstance (controllerId, Vst::IEditController::iid, &object) != kResultOk)
        return;
    controller.reset (static_cast<Vst::IEditController*> (object));
    controller->initialize (nullptr);
    controller->setComponentHandler (&handler);

    componentPoint = queryVst3<Vst::IConnectionPoint> (component.get());
    controllerPoint = queryVst3<Vst::IConnectionPoint> (controller.get());
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint.get());
        controllerPoint->connect (componentPoint.get());
    }

    processChannels = { inputChannels(), outputChannels() };

    // A host starts a fresh instance from the component's state.
    if (const auto state = saveState(); ! state.empty())
        restoreState (state);
}

PluginInstance::~PluginInstance()
{
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint.get());
        controllerPoint->disconnect (componentPoint.get());
    }
    componentPoint.reset();
    controllerPoint.reset();

    if (controller != nullptr)
    {
        controller->setComponentHandler (nullptr);
        controller->terminate();
    }
    controller.reset();
    processor.reset();

    if (component != nullptr)
        component->terminate();
    component.reset();
}

tresult PluginInstance::setup (double sampleRate, int32 maxBlockSize, int32 processMode)
{
    Vst::ProcessSetup setup { processMode, Vst::kSample32, maxBlockSize, sampleRate };
    return processor->setupProcessing (setup);
}

tresult PluginInstance::setActive (bool shouldBeActive)
{
    return component->setActive (shouldBeActive);
}

tresult PluginInstance::setProcessing (bool shouldProcess)
{
    return processor->setProcessing (shouldProcess);
}

tresult PluginInstance::setArrangement (Vst::SpeakerArrangement arrangement)
{
    return setArrangements (arrangement, arrangement);
}

tresult PluginInstance::setArrangements (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
{
    const auto result = processor->setBusArrangements (&input, 1, &output, 1);
    // Asking the component allocates; the audio thread uses what it said here.
    processChannels = { inputChannels(), outputChannels() };
    return result;
}

int PluginInstance::inputChannels() const
{
    Vst::SpeakerArrangement arrangement = 0;
    processor->getBusArrangement (Vst::kInput, 0, arrangement);
    return channelsOf (arrangement);
}

int PluginInstance::outputChannels() const
{
    Vst::SpeakerArrangement arrangement = 0;
    processor->getBusArrangement (Vst::kOutput, 0, arrangement);
    return channelsOf (arrangement);
}

tresult PluginInstance::process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples,
                                 Vst::IParameterChanges* inputChanges, Vst::IParameterChanges* outputChanges,
                                 Vst::ProcessContext* context)
{
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    inputBus.numChannels = processChannels.first;
    outputBus.numChannels = processChannels.second;
    inputBus.channelBuffers32 = const_cast<float**> (input.getArrayOfWritePointers());
    outputBus.channelBuffers32 = const_cast<float**> (output.getArrayOfWritePointers());

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = inputChanges;
    data.outputParameterChanges = outputChanges;
    data.processContext = context;
    return processor->process (data);
}

std::vector<char> PluginInstance::saveState() const
{
    Vst3Ptr<MemoryStream> stream (new MemoryStream());
    if (component->getState (stream.get()) != kResultOk)
        return {};
    std::vector<char> bytes (static_cast<size_t> (stream->getSize()));
    if (! bytes.empty())
        std::memcpy (bytes.data(), stream->getData(), bytes.size());
    return bytes;
}

tresult PluginInstance::restoreState (const std::vector<char>& bytes) const
{
    return restoreState (bytes.data(), bytes.size());
}

tresult PluginInstance::restoreState (const void* data, size_t size) const
{
    Vst3Ptr<MemoryStream> stream (new MemoryStream());
    int32 written = 0;
    if (size > 0)
        stream->write (const_cast<void*> (data), static_cast<int32> (size), &written);
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    const auto result = component->setState (stream.get());
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (stream.get());
    return result;
}

std::vector<double> PluginInstance::parameterValues() const
{
    std::vector<double> values;
    for (const auto id : parameterIds())
        values.push_back (controller->getParamNormalized (id));
    return values;
}

std::vector<Vst::ParamID> PluginInstance::parameterIds() const
{
    std::vector<Vst::ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk)
            ids.push_back (info.id);
    }
    return ids;
}

//==============================================================================
tresult PLUGIN_API HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    ++resizes;
    return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
}

tresult PLUGIN_API HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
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
    if (answer<IPlugFrame> (iid, object, this) || answer<Linux::IRunLoop> (iid, object, this)
        || answer<FUnknown> (iid, object, static_cast<IPlugFrame*> (this)))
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

        if (! fds.empty())
            poll (fds.data(), static_cast<nfds_t> (fds.size()), waitMilliseconds);

        for (size_t i = 0; i < fds.size(); ++i)
        {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;

            const auto stillRegistered = std::any_of (handlers.begin(), handlers.end(), [&] (const auto& r) {
                return r.handler == registered[i].handler && r.fd == registered[i].fd;
            });
            if (stillRegistered)
                registered[i].handler->onFDIsSet (registered[i].fd);
        }

        const auto now = juce::Time::currentTimeMillis();
        const auto dueTimers = timers;
        for (const auto& t : dueTimers)
            if (t.due <= now)
            {
                for (auto& live : timers)
                    if (live.handler == t.handler)
                        live.due = now + static_cast<juce::int64> (t.interval);
                t.handler->onTimer();
            }
    }
}
} // namespace reliability::vst3
