#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

/** A VST3 module loaded the way a Linux host loads one: dlopen, ModuleEntry, GetPluginFactory;
    ModuleExit and dlclose on destruction. */
class Vst3Module
{
public:
    explicit Vst3Module (const std::string& modulePath);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    bool isLoaded() const noexcept { return factoryFunction != nullptr; }
    const std::string& getError() const noexcept { return error; }

    /** A new reference to a factory, as GetPluginFactory hands it out; the caller releases it. */
    Steinberg::IPluginFactory* createFactory() const;

    void* findSymbol (const char* name) const;

private:
    void* handle = nullptr;
    GetFactoryProc factoryFunction = nullptr;
    std::string error;
};
