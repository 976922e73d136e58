/*
 * Opens a shared library and resolves its entry points in order, stopping at the first failure
 * with a message in error. factoryFunction is filled last, so a non-null value means every earlier
 * step succeeded.
 */
#include "Vst3Module.h"

#include <dlfcn.h>

Vst3Module::Vst3Module (const std::string& modulePath)
{
    handle = dlopen (modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);

    // dlerror describes the latest dl call, so it is read straight after the failure.
    if (handle == nullptr)
    {
        error = dlerror();
        return;
    }

    using EntryFunction = bool (*) (void*);
    if (auto* entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry")); entry == nullptr || ! entry (handle))
    {
        error = "ModuleEntry missing or failed";
        return;
    }

    factoryFunction = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));
    if (factoryFunction == nullptr)
        error = "GetPluginFactory missing";
}

Vst3Module::~Vst3Module()
{
    if (handle == nullptr)
        return;

    using ExitFunction = bool (*)();
    if (auto* exitFunction = reinterpret_cast<ExitFunction> (dlsym (handle, "ModuleExit")))
        exitFunction();

    // Unloading comes last because ModuleExit is code inside the library.
    dlclose (handle);
}

Steinberg::IPluginFactory* Vst3Module::createFactory() const
{
    return factoryFunction != nullptr ? factoryFunction() : nullptr;
}

void* Vst3Module::findSymbol (const char* name) const
{
    return handle != nullptr ? dlsym (handle, name) : nullptr;
}
