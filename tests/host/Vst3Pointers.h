#pragma once

#include <pluginterfaces/base/funknown.h>

#include <memory>

/** Owning pointers to VST3 objects: one reference each, released on destruction. */
template <typename Interface>
struct Vst3Releaser
{
    void operator() (Interface* object) const
    {
        if (object != nullptr)
            object->release();
    }
};

template <typename Interface>
using Vst3Ptr = std::unique_ptr<Interface, Vst3Releaser<Interface>>;

/** Asks an object for another of its interfaces; empty when it has none. */
template <typename Interface>
Vst3Ptr<Interface> queryVst3 (Steinberg::FUnknown* object)
{
    void* result = nullptr;
    if (object != nullptr && object->queryInterface (Interface::iid, &result) == Steinberg::kResultOk && result != nullptr)
        return Vst3Ptr<Interface> (static_cast<Interface*> (result));
    return Vst3Ptr<Interface> (nullptr);
}
