#pragma once

// The built Ferrolume.vst3 loaded once for the test program, its class IDs, and one plug-in
// instance as a host holds it.

#include "Vst3Module.h"
#include "Vst3Pointers.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstring>
#include <vector>

inline Vst3Module& module()
{
    static Vst3Module instance (FERROLUME_VST3_MODULE);
    return instance;
}

struct Classes
{
    static constexpr const char* component = "ABCDEF019182FAEB5172766E54737279";
    static constexpr const char* controller = "ABCDEF011234ABCD5172766E54737279";
    static constexpr const char* compatibility = "ABCDEF01C0DEF00D5172766E54737279";
};

inline Steinberg::TUID& tuidFromString (const char* hex, Steinberg::TUID& out)
{
    Steinberg::FUID id;
    id.fromString (hex);
    id.toTUID (out);
    return out;
}

/** The state the component saves. */
inline std::vector<char> saveComponentState (Steinberg::Vst::IComponent& component)
{
    auto* stream = new Steinberg::MemoryStream();
    component.getState (stream);
    std::vector<char> bytes (static_cast<size_t> (stream->getSize()));
    std::memcpy (bytes.data(), stream->getData(), bytes.size());
    stream->release();
    return bytes;
}

/** A stream holding @p size bytes from @p data, at its start; the caller releases it. */
inline Steinberg::MemoryStream* streamOf (const void* data, size_t size)
{
    auto* stream = new Steinberg::MemoryStream();
    Steinberg::int32 written = 0;
    stream->write (const_cast<void*> (data), static_cast<Steinberg::int32> (size), &written);
    stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return stream;
}

/** One plug-in instance as a host holds it: component and controller, connected. */
struct Instance
{
    Vst3Ptr<Steinberg::IPluginFactory> factory { module().createFactory() };
    Vst3Ptr<Steinberg::Vst::IComponent> component;
    Vst3Ptr<Steinberg::Vst::IEditController> controller;
    Vst3Ptr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;

    Instance()
    {
        using namespace Steinberg;

        if (factory == nullptr)
            return;

        TUID cid;
        void* object = nullptr;
        if (factory->createInstance (tuidFromString (Classes::component, cid), Vst::IComponent::iid, &object) != kResultOk)
            return;
        component.reset (static_cast<Vst::IComponent*> (object));
        component->initialize (nullptr);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        TUID controllerId;
        component->getControllerClassId (controllerId);
        object = nullptr;
        if (factory->createInstance (controllerId, Vst::IEditController::iid, &object) != kResultOk)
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

    ~Instance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint.get());
            controllerPoint->disconnect (componentPoint.get());
        }
        if (controller != nullptr)
            controller->terminate();
        if (component != nullptr)
            component->terminate();
    }

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    std::vector<char> saveState() const { return saveComponentState (*component); }

    Steinberg::tresult restoreState (const void* data, size_t size) const
    {
        auto* stream = streamOf (data, size);
        const auto result = component->setState (stream);
        stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (stream);
        stream->release();
        return result;
    }
};
