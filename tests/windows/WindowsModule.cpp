/*
 * Loads a VST3 module, runs its optional entry and exit functions, and reads its export table from
 * memory. The handle decides everything: while it is null, lookups give null, lists are empty and
 * exit() returns false. Factories, and objects made from them, must be released before the
 * destructor, because FreeLibrary can unmap their code.
 */
#include "WindowsModule.h"

WindowsModule::WindowsModule (const std::wstring& path)
{
    handle = LoadLibraryW (path.c_str());
    if (handle == nullptr)
    {
        error = "LoadLibraryW failed with error " + std::to_string (GetLastError());
        return;
    }

    using InitFunction = bool (*)();
    // A module without InitDll still counts as loaded; initResult then just stays false.
    if (auto* init = reinterpret_cast<InitFunction> (reinterpret_cast<void*> (findExport ("InitDll"))))
        initResult = init();
}

WindowsModule::~WindowsModule()
{
    if (handle == nullptr)
        return;

    // Does nothing if the caller has already called exit(), so ExitDll runs at most once.
    exit();
    FreeLibrary (handle);
}

bool WindowsModule::exit()
{
    if (handle == nullptr || exited)
        return false;

    // Set before the lookup, so a second call returns false whatever the first one answered.
    exited = true;
    using ExitFunction = bool (*)();
    auto* exitFunction = reinterpret_cast<ExitFunction> (reinterpret_cast<void*> (findExport ("ExitDll")));
    return exitFunction != nullptr && exitFunction();
}

Steinberg::IPluginFactory* WindowsModule::createFactory() const
{
    auto* function = reinterpret_cast<GetFactoryProc> (reinterpret_cast<void*> (findExport ("GetPluginFactory")));
    return function != nullptr ? function() : nullptr;
}

FARPROC WindowsModule::findExport (const char* name) const
{
    return handle != nullptr ? GetProcAddress (handle, name) : nullptr;
}

std::vector<std::string> WindowsModule::exportedNames() const
{
    std::vector<std::string> names;
    if (handle == nullptr)
        return names;

    // The loaded image is laid out by relative virtual addresses from its base.
    const auto* base = reinterpret_cast<const unsigned char*> (handle);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    // e_lfanew is the offset from the image base to the PE headers.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0 || directory.Size == 0)
        return names;

    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*> (base + directory.VirtualAddress);
    const auto* nameAddresses = reinterpret_cast<const DWORD*> (base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back (reinterpret_cast<const char*> (base + nameAddresses[i]));

    // Exports by ordinal alone have no name; they count as well.
    for (DWORD i = exports->NumberOfNames; i < exports->NumberOfFunctions; ++i)
        names.push_back ("(export without a name)");

    return names;
}
