/*
 * Creates a plug-in's component and edit controller from a factory and takes them through the VST3
 * life cycle. The constructor stops at the first object it cannot create and leaves the later
 * pointers empty, so isComplete() has to hold before the accessors or the state methods are used.
 * Processing is bracketed by startProcessing() and stopProcessing(), which share the processing
 * flag, and the destructor undoes everything in reverse. State travels through temporary memory
 * streams.
 */
#include "PluginInstance.h"

#include <public.sdk/source/common/memorystream.h>

#include <cstring>

using namespace Steinberg;

PluginInstance::PluginInstance (IPluginFactory& factory, const TUID componentClass)
{
    void* object = nullptr;
    if (factory.createInstance (componentClass, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
        return;

    component.reset (static_cast<Vst::IComponent*> (object));
    component->initialize (nullptr);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    processor = queryVst3<Vst::IAudioProcessor> (component.get());

    // The component names its own controller class, so the controller can only be created once the
    // component exists.
    TUID controllerClass {};
    object = nullptr;
    if (component->getControllerClassId (controllerClass) != kResultOk
        || factory.createInstance (controllerClass, Vst::IEditController::iid, &object) != kResultOk || object == nullptr)
        return;

    controller.reset (static_cast<Vst::IEditController*> (object));
    controller->initialize (nullptr);

    componentPoint = queryVst3<Vst::IConnectionPoint> (component.get());
    controllerPoint = queryVst3<Vst::IConnectionPoint> (controller.get());
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint.get());
        controllerPoint->connect (componentPoint.get());
    }
}

PluginInstance::~PluginInstance()
{
    // Ends processing before the teardown, since a component must be inactive when it is
    // terminated; returns at once if processing never started.
    stopProcessing();

    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint.get());
        controllerPoint->disconnect (componentPoint.get());
    }

    // Every reference to an object goes before the object is terminated.
    componentPoint.reset();
    controllerPoint.reset();
    processor.reset();

    if (controller != nullptr)
        controller->terminate();
    if (component != nullptr)
        component->terminate();
}

bool PluginInstance::startProcessing (double sampleRate, int maximumBlockSize)
{
    if (! isComplete())
        return false;

    // VST3 accepts a new setup only while the component is inactive, hence setupProcessing before
    // setActive.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maximumBlockSize, sampleRate };
    if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        return false;

    processor->setProcessing (true);
    processing = true;
    return true;
}

void PluginInstance::stopProcessing()
{
    if (! processing)
        return;

    processor->setProcessing (false);
    component->setActive (false);
    processing = false;
}

std::vector<char> PluginInstance::saveState() const
{
    auto* stream = new MemoryStream();
    std::vector<char> bytes;

    // A refused getState and a state of no bytes both come back as an empty vector.
    if (component->getState (stream) == kResultOk)
    {
        bytes.resize (static_cast<size_t> (stream->getSize()));
        if (! bytes.empty())
            std::memcpy (bytes.data(), stream->getData(), bytes.size());
    }

    stream->release();
    return bytes;
}

tresult PluginInstance::restoreState (const std::vector<char>& state) const
{
    auto* stream = new MemoryStream();
    int32 written = 0;
    stream->write (const_cast<char*> (state.data()), static_cast<int32> (state.size()), &written);

    // Writing left the position at the end; without this the component would read nothing.
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    const auto result = component->setState (stream);
    // The component's reading moved the position, so the controller needs its own rewind to see
    // the same bytes.
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (stream);

    stream->release();
    return result;
}
