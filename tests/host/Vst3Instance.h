#pragma once

// The built Ferrolume.vst3 loaded once for the test program, and one plug-in instance of its
// component class as a host holds it.

#include "host/ProductVst3Identity.h"
#include "host/Vst3Module.h"
#include "host/Vst3PluginInstance.h"

/** The built module, loaded once for the program. */
inline Vst3Module& productModule()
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
    static Vst3Ptr<Steinberg::IPluginFactory> factory (productModule().createFactory());
    return factory.get();
}

/** The product's component class, as the factory takes it. */
inline const Steinberg::TUID& productComponentClass()
{
    static Steinberg::TUID id;
    return tuidFromString (productVst3::componentClass, id);
}

/** An instance of the product's component class with its controller, connected. */
struct Instance : Vst3PluginInstance
{
    Instance() : Vst3PluginInstance (productFactory(), productComponentClass()) {}
};
