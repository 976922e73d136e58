#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <windows.h>

#include <string>
#include <vector>

/** A VST3 module loaded the way a Windows host loads one: LoadLibraryW, then InitDll, then
    GetPluginFactory for every factory wanted; ExitDll and FreeLibrary at the end. */
class WindowsModule
{
public:
    explicit WindowsModule (const std::wstring& path);
    ~WindowsModule();

    WindowsModule (const WindowsModule&) = delete;
    WindowsModule& operator= (const WindowsModule&) = delete;

    bool isLoaded() const noexcept { return handle != nullptr; }
    const std::string& getError() const noexcept { return error; }

    /** What InitDll answered when the module was loaded. */
    bool initialised() const noexcept { return initResult; }

    /** Calls ExitDll now, as a host does before unloading; returns its answer. */
    bool exit();

    /** A new factory reference from GetPluginFactory; the caller releases it. */
    Steinberg::IPluginFactory* createFactory() const;

    FARPROC findExport (const char* name) const;

    /** The names in the module's export table, in the table's order. */
    std::vector<std::string> exportedNames() const;

private:
    HMODULE handle = nullptr;
    bool initResult = false;
    bool exited = false;
    std::string error;
};
