// The parts of the VST3 SDK (as shipped with JUCE) that a host needs: interface IDs, FUID and a
// memory stream. The plug-in module carries its own copy; a host links these.
#include <pluginterfaces/base/coreiids.cpp>
#include <pluginterfaces/base/funknown.cpp>
#include <public.sdk/source/common/memorystream.cpp>
#include <public.sdk/source/vst/vstinitiids.cpp>
