# Adaptations to JUCE 7.0.5: what its clients and readers make us write, in
# source/framework/juce7/, each file opening with the JUCE behaviour it answers and the test that
# shows when it can go. Moving to a JUCE that needs none of them: delete that folder and this file,
# and run the tests. Our code compiles the adaptations in only where FERROLUME_JUCE7_ADAPTATIONS
# is set, which this file does.
if(JUCE_VERSION VERSION_GREATER_EQUAL 8)
    message(WARNING "cmake/Juce7.cmake adapts the build to JUCE 7.0.5, and this is JUCE ${JUCE_VERSION}: "
        "delete it and source/framework/juce7/, then run the tests")
endif()

set(juce7_dir "${CMAKE_CURRENT_LIST_DIR}/../source/framework/juce7")

# Saved states and pictures: JUCE 7.0.5's number and XML readers, and its PNG reader on the
# system's libpng, are guarded where our code hands them outside data.
target_sources(ferrolume_code PRIVATE
    "${juce7_dir}/NumberReaderGuards.cpp"
    "${juce7_dir}/PngCheck.cpp"
    "${juce7_dir}/XmlReaderGuards.cpp")
target_compile_definitions(ferrolume_code PRIVATE FERROLUME_JUCE7_ADAPTATIONS=1)

# The VST3 module. JUCE 7.0.5's client hands hosts its objects unguarded (unchecked indices and
# damaged states reach JUCE, one object answers with several identities, restartComponent is
# called from inside a state load) and exports every entry point it marks: the module's factory
# wraps the client's, which is compiled as JuceGetPluginFactory, and exports only what the VST3
# interface prescribes.
set(vst3_sdk_dir "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_sources(Ferrolume_VST3 PRIVATE
    "${juce7_dir}/Vst3ModuleFactory.cpp"
    "${juce7_dir}/Vst3GuardedComponent.cpp"
    "${juce7_dir}/Vst3GuardedController.cpp"
    "${juce7_dir}/Vst3HostNotifications.cpp"
    "${juce7_dir}/Vst3Wrapping.cpp")
target_include_directories(Ferrolume_VST3 PRIVATE "${vst3_sdk_dir}")
# kVstVersionString is the SDK version the classes report to hosts: JUCE 7.0.5 bundles SDK 3.7.2,
# and the module states the version its interfaces are published for, 3.7.12.
target_compile_definitions(Ferrolume_VST3 PRIVATE
    GetPluginFactory=JuceGetPluginFactory
    kVstVersionString="VST 3.7.12")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(Ferrolume_VST3 PRIVATE "-Wl,--version-script=${juce7_dir}/vst3-exports.map")
    set_property(TARGET Ferrolume_VST3 APPEND PROPERTY LINK_DEPENDS "${juce7_dir}/vst3-exports.map")
elseif(WIN32)
    # The .def file names the exports. The SDK marks every entry point for export, the renamed
    # client factory too; the forced header empties that mark, leaving InitDll and ExitDll, which
    # JUCE marks itself, and what the .def file lists.
    target_sources(Ferrolume_VST3 PRIVATE "${juce7_dir}/vst3-exports.def")
    target_compile_options(Ferrolume_VST3 PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:--include=${juce7_dir}/Vst3WindowsExports.h>")
endif()

# The LV2 bundle: after JUCE's helper has written the Turtle files, ferrolume-lv2-correct corrects
# what JUCE 7.0.5 writes wrongly (scale point values, choice and switch ranges, the maintainer's
# empty links, an unnamed program preset).
if(TARGET Ferrolume_LV2)
    add_executable(ferrolume-lv2-correct
        "${juce7_dir}/Lv2TurtleCorrection.cpp"
        "${juce7_dir}/Lv2TurtleCorrectionMain.cpp")
    target_link_libraries(ferrolume-lv2-correct PRIVATE ferrolume_core juce::juce_recommended_warning_flags)
    add_custom_command(TARGET Ferrolume_LV2 POST_BUILD
        COMMAND "$<TARGET_FILE:ferrolume-lv2-correct>" "$<TARGET_FILE_DIR:Ferrolume_LV2>"
        VERBATIM)
    add_dependencies(Ferrolume_LV2 ferrolume-lv2-correct)

    if(FERROLUME_BUILD_TESTS)
        find_package(GTest REQUIRED)
        include(GoogleTest)
        add_executable(ferrolume_juce7_tests
            "${juce7_dir}/Lv2TurtleCorrection.cpp"
            "${juce7_dir}/Lv2TurtleCorrectionTest.cpp")
        target_link_libraries(ferrolume_juce7_tests PRIVATE ferrolume_core GTest::gtest_main)
        gtest_discover_tests(ferrolume_juce7_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
    endif()
endif()
