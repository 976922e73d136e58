#pragma once

// The built Ferrolume.vst3 loaded once for the test program, and one plug-in instance of its
// component class as a host holds it.

#include "host/ProductVst3Identity.h"
#include "host/Vst3Module.h"
#include "host/Vst3PluginInstance.h"

inline Vst3Module& module()
{
    static Vst3Module instance (FERROLUME_VST3_MODULE);
    return instance;
}

inline Steinberg::TUID& tuidFromString (const char* hex, Steinberg::TUID& out)
{
    Steinberg::FUID id;
    id.fromString (hex);
    id.toTUID (out);
    return out;
}

/** The module's factory, kept for the whole program (instances need it alive). */
inline Steinberg::IPluginFactory* productFactory()
{
    static Vst3Ptr<Steinberg::IPluginFactory> factory (module().createFactory());
    return factory.get();
}

/** An instance of the product's component class with its controller, connected. */
struct Instance : Vst3PluginInstance
{
    Instance() : Vst3PluginInstance (productFactory(), componentClassTuid()) {}

private:
    static const Steinberg::TUID& componentClassTuid()
    {
        static Steinberg::TUID id;
        return tuidFromString (productVst3::componentClass, id);
    }
};
