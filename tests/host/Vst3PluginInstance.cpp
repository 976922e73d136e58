/*
 * Plays the host's part in a VST3 plug-in's life, from creation to termination. The constructor
 * creates the component, asks it which controller class belongs to it, creates that from the same
 * factory and connects the two. Audio then runs through startProcessing, process and
 * stopProcessing, with the processing flag recording whether there is anything to undo. State
 * travels as plain bytes, wrapped in memory streams by the free functions at the end. Only
 * startProcessing checks isComplete itself; process and the state calls dereference the pointers
 * at once, so callers check first.
 */
#include "host/Vst3PluginInstance.h"

#include <cstring>

using namespace Steinberg;

Vst3PluginInstance::Vst3PluginInstance (IPluginFactory* factory, const TUID componentClass)
{
    void* object = nullptr;
    if (factory == nullptr || factory->createInstance (componentClass, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
        return;

    // createInstance hands over a reference already counted, so the pointer adopts it without
    // addRef.
    component.reset (static_cast<Vst::IComponent*> (object));
    component->initialize (nullptr);
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    processor = queryVst3<Vst::IAudioProcessor> (component.get());

    TUID controllerClass {};
    object = nullptr;
    // Leaving here keeps the component and its processor but no controller: isComplete is false,
    // yet the destructor still terminates the component.
    if (component->getControllerClassId (controllerClass) != kResultOk
        || factory->createInstance (controllerClass, Vst::IEditController::iid, &object) != kResultOk || object == nullptr)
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

Vst3PluginInstance::~Vst3PluginInstance()
{
    // Processing has to end while both objects are still connected and initialised.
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
    controller.reset();

    if (component != nullptr)
        component->terminate();
    component.reset();
}

bool Vst3PluginInstance::startProcessing (double sampleRate, int maximumBlockSize, int32 processMode)
{
    if (! isComplete())
        return false;

    Vst::ProcessSetup setup { processMode, Vst::kSample32, maximumBlockSize, sampleRate };
    // The setup must reach the processor while the component is inactive, hence before setActive.
    // maximumBlockSize bounds numSamples in the later process calls.
    if (processor->setupProcessing (setup) != kResultOk || component->setActive (true) != kResultOk)
        return false;

    processor->setProcessing (true);
    processing = true;
    return true;
}

void Vst3PluginInstance::stopProcessing()
{
    // The flag is set only after a complete start, so past this point processor and component
    // exist, and a second stop does nothing.
    if (! processing)
        return;

    processor->setProcessing (false);
    component->setActive (false);
    processing = false;
}

tresult Vst3PluginInstance::process (float* const* inputs, int inputChannels, float* const* outputs, int outputChannels, int numSamples,
                                     Vst::IParameterChanges* inputChanges, Vst::IParameterChanges* outputChanges,
                                     Vst::ProcessContext* context)
{
    Vst::AudioBusBuffers inputBus {}, outputBus {};
    inputBus.numChannels = inputChannels;
    outputBus.numChannels = outputChannels;
    inputBus.channelBuffers32 = const_cast<float**> (inputs);
    outputBus.channelBuffers32 = const_cast<float**> (outputs);

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    // Without buffers the call carries no buses: a host flushing parameter changes.
    const auto withBuses = inputs != nullptr || outputs != nullptr;
    data.numInputs = withBuses ? 1 : 0;
    data.numOutputs = withBuses ? 1 : 0;
    data.inputs = withBuses ? &inputBus : nullptr;
    data.outputs = withBuses ? &outputBus : nullptr;
    data.inputParameterChanges = inputChanges;
    data.outputParameterChanges = outputChanges;
    data.processContext = context;
    return processor->process (data);
}

std::vector<char> Vst3PluginInstance::saveState() const
{
    return saveComponentState (*component);
}

tresult Vst3PluginInstance::restoreState (const void* data, size_t size) const
{
    auto stream = streamOf (data, size);
    const auto result = component->setState (stream.get());
    // setState leaves the position wherever the component stopped reading; the controller must
    // read the same bytes from the start.
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (stream.get());
    return result;
}

std::vector<char> saveComponentState (Vst::IComponent& component)
{
    Vst3Ptr<MemoryStream> stream (new MemoryStream());
    if (component.getState (stream.get()) != kResultOk)
        return {};

    // The bytes are copied out because the stream is released on return. An empty state and a
    // refused one both give an empty vector.
    std::vector<char> bytes (static_cast<size_t> (stream->getSize()));
    if (! bytes.empty())
        std::memcpy (bytes.data(), stream->getData(), bytes.size());
    return bytes;
}

Vst3Ptr<MemoryStream> streamOf (const void* data, size_t size)
{
    Vst3Ptr<MemoryStream> stream (new MemoryStream());
    int32 written = 0;
    // The size passes through int32, so it must fit one. Writing leaves the position at the end,
    // where a reader would find nothing; hence the seek.
    if (size > 0)
        stream->write (const_cast<void*> (data), static_cast<int32> (size), &written);
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    return stream;
}
