# JUCE 7.0.5's VST3 client hands hosts its objects unguarded (unchecked indices and damaged states
# reach JUCE, one object answers with several identities, restartComponent is called from inside a
# state load) and exports every entry point it marks: the module's factory wraps JUCE's, which is
# compiled under another name, and exports only what the VST3 interface prescribes. Goes with
# source/framework/juce7/ when JUCE's client passes the VST3 tests (Vst3UnknownInputTest,
# Vst3ObjectIdentityTest, Vst3StateNotificationsTest) without them: delete this file and its
# include, and build the client's own factory.

# The client's factory is compiled as JuceGetPluginFactory and wrapped by ours.
set(vst3_sdk_dir "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_sources(Ferrolume_VST3 PRIVATE
    source/framework/juce7/Vst3ModuleFactory.cpp
    source/framework/juce7/Vst3GuardedComponent.cpp
    source/framework/juce7/Vst3GuardedController.cpp
    source/framework/juce7/Vst3HostNotifications.cpp
    source/framework/juce7/Vst3Wrapping.cpp)
target_include_directories(Ferrolume_VST3 PRIVATE "${vst3_sdk_dir}")
# kVstVersionString is the SDK version the classes report to hosts: JUCE 7.0.5 bundles SDK 3.7.2,
# and the module states the version its interfaces are published for, 3.7.12.
target_compile_definitions(Ferrolume_VST3 PRIVATE
    GetPluginFactory=JuceGetPluginFactory
    kVstVersionString="VST 3.7.12")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(Ferrolume_VST3 PRIVATE
        "-Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/source/framework/plugin/vst3-exports.map")
elseif(WIN32)
    # The .def file names the exports. The SDK marks every entry point for export, the renamed
    # client factory too; the forced header empties that mark, leaving InitDll and ExitDll, which
    # JUCE marks itself, and what the .def file lists.
    target_sources(Ferrolume_VST3 PRIVATE source/framework/plugin/vst3-exports.def)
    target_compile_options(Ferrolume_VST3 PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:--include=${CMAKE_CURRENT_SOURCE_DIR}/source/framework/plugin/Vst3WindowsExports.h>")
endif()
