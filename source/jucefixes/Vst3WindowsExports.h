// JUCE's (7.0.5 and 8.0.6) client factory is wrapped by the module's own (Vst3ModuleFactory.cpp), and the SDK
// would export the wrapped one too; goes with the module's factory. The Windows module's test host
// (tests/windows) checks the exports.
//
// Forced into every file of the Windows VST3 module, ahead of everything else.
//
// The SDK's platform header marks exported functions with SMTG_EXPORT_SYMBOL, which on Windows
// exports them from the DLL. The client's own factory, compiled under the name
// JuceGetPluginFactory, carries that mark too, and must stay internal: the module's exports come
// from its .def file alone. Reading the platform header first and emptying the mark keeps it
// empty, because the header is read only once.
#pragma once

#include <pluginterfaces/base/fplatform.h>

#undef SMTG_EXPORT_SYMBOL
#define SMTG_EXPORT_SYMBOL
