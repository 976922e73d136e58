// A small Windows VST3 host that checks the built Ferrolume module the way a host meets it:
// loading, the factory and its classes, an instance's buses, parameters, audio and state, and
// the editor in a window. Cross-built with the module and run under Wine by `make test-windows`.
//
//   ferrolume_wine_host.exe <path of the module file> <path of linux-reference.txt>
//
// The audio, the saved state and the editor's pixels are compared with what the Linux build
// produces for the same session (see LinuxReference.cpp). Exit code 0 when every check passed.

#include "Checks.h"
#include "HostChecks.h"
#include "ReferenceData.h"
#include "WindowsModule.h"

#include <cstdio>
#include <string>

namespace
{
std::wstring widen (const std::string& text)
{
    return std::wstring (text.begin(), text.end());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::printf ("usage: %s <module file> <reference file>\n", argv[0]);
        return 2;
    }

    ReferenceData reference;
    std::string error;
    if (! reference.read (argv[2], error))
    {
        std::printf ("%s\n", error.c_str());
        return 2;
    }

    {
        checks::section ("loading");
        WindowsModule module (widen (argv[1]));
        if (! checks::expect (module.isLoaded(), std::string ("the module loads: ") + argv[1] + " " + module.getError()))
            return checks::report();

        checkExports (module);
        checkFactoryInformation (module);
        checkClasses (module);
        checkFactoryPerCall (module);
        checkCompatibilityObject (module);
        checkBuses (module);
        checkParameters (module);
        checkProcessing (module, reference);
        checkState (module, reference);
        checkEditor (module, reference);

        checks::section ("unloading");
        checks::expect (module.exit(), "ExitDll reports success");
    }

    return checks::report();
}
