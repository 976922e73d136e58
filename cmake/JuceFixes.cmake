# Fixes for what JUCE's clients and readers do wrongly, in source/jucefixes/: each file opens with
# the JUCE behaviour it answers, the JUCE versions known to need it, and the test that fails without
# it. JUCE 7.0.5 (Debian 12) and 8.0.6 (Debian 13) need every one, except the LV2 scale point
# values, which only JUCE 7 writes as indices (the correction sees which JUCE wrote the bundle).
# FERROLUME_JUCE_FIXES=OFF builds without them, to see with the tests which a JUCE still needs; our
# code compiles its side of them in only where FERROLUME_JUCE_FIXES is set, which this file does.
set(jucefixes_checked_through 8.0.6)
option(FERROLUME_JUCE_FIXES "Build with the fixes for JUCE's clients and readers (source/jucefixes/)" ON)
if(NOT FERROLUME_JUCE_FIXES)
    message(STATUS "Building without the fixes in source/jucefixes/: the tests show which JUCE ${JUCE_VERSION} still needs")
    return()
endif()
if(JUCE_VERSION VERSION_GREATER jucefixes_checked_through)
    message(STATUS "JUCE ${JUCE_VERSION} is newer than ${jucefixes_checked_through}, the last JUCE the fixes in "
        "source/jucefixes/ were checked against: they stay in. Configure with -DFERROLUME_JUCE_FIXES=OFF and run "
        "the tests to see which it still needs")
endif()

set(jucefixes_dir "${CMAKE_CURRENT_LIST_DIR}/../source/jucefixes")

# Saved states and pictures: JUCE's (7.0.5 and 8.0.6) number and XML readers, and its PNG reader on the
# system's libpng, are guarded where our code hands them outside data.
target_sources(ferrolume_code PRIVATE
    "${jucefixes_dir}/NumberReaderGuards.cpp"
    "${jucefixes_dir}/PngCheck.cpp"
    "${jucefixes_dir}/XmlReaderGuards.cpp")
target_compile_definitions(ferrolume_code PRIVATE FERROLUME_JUCE_FIXES=1)

# The VST3 module. JUCE's (7.0.5 and 8.0.6) client hands hosts its objects unguarded (unchecked indices and
# damaged states reach JUCE, one object answers with several identities, restartComponent is
# called from inside a state load) and exports every entry point it marks: the module's factory
# wraps the client's, which is compiled as JuceGetPluginFactory, and exports only what the VST3
# interface prescribes.
set(vst3_sdk_dir "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_sources(Ferrolume_VST3 PRIVATE
    "${jucefixes_dir}/Vst3ModuleFactory.cpp"
    "${jucefixes_dir}/Vst3GuardedComponent.cpp"
    "${jucefixes_dir}/Vst3GuardedController.cpp"
    "${jucefixes_dir}/Vst3HostNotifications.cpp"
    "${jucefixes_dir}/Vst3Wrapping.cpp")
target_include_directories(Ferrolume_VST3 PRIVATE "${vst3_sdk_dir}")
# kVstVersionString is the SDK version the classes report to hosts: JUCE 7.0.5 bundles SDK 3.7.2 (8.0.6 bundles 3.7.12),
# and the module states the version its interfaces are published for, 3.7.12.
target_compile_definitions(Ferrolume_VST3 PRIVATE
    GetPluginFactory=JuceGetPluginFactory
    kVstVersionString="VST 3.7.12")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    target_link_options(Ferrolume_VST3 PRIVATE "-Wl,--version-script=${jucefixes_dir}/vst3-exports.map")
    set_property(TARGET Ferrolume_VST3 APPEND PROPERTY LINK_DEPENDS "${jucefixes_dir}/vst3-exports.map")
elseif(WIN32)
    # The .def file names the exports. The SDK marks every entry point for export, the renamed
    # client factory too; the forced header empties that mark, leaving InitDll and ExitDll, which
    # JUCE marks itself, and what the .def file lists.
    target_sources(Ferrolume_VST3 PRIVATE "${jucefixes_dir}/vst3-exports.def")
    target_compile_options(Ferrolume_VST3 PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:--include=${jucefixes_dir}/Vst3WindowsExports.h>")
endif()

# The LV2 bundle: after JUCE's helper has written the Turtle files, ferrolume-lv2-correct corrects
# what JUCE writes wrongly (scale point values, choice and switch ranges, the maintainer's
# empty links, an unnamed program preset).
if(TARGET Ferrolume_LV2)
    add_executable(ferrolume-lv2-correct
        "${jucefixes_dir}/Lv2TurtleCorrection.cpp"
        "${jucefixes_dir}/Lv2TurtleCorrectionMain.cpp")
    target_link_libraries(ferrolume-lv2-correct PRIVATE ferrolume_core juce::juce_recommended_warning_flags)
    add_custom_command(TARGET Ferrolume_LV2 POST_BUILD
        COMMAND "$<TARGET_FILE:ferrolume-lv2-correct>" "$<TARGET_FILE_DIR:Ferrolume_LV2>"
        VERBATIM)
    add_dependencies(Ferrolume_LV2 ferrolume-lv2-correct)

    if(FERROLUME_BUILD_TESTS)
        find_package(GTest REQUIRED)
        include(GoogleTest)
        add_executable(ferrolume_jucefixes_tests
            "${jucefixes_dir}/Lv2TurtleCorrection.cpp"
            "${jucefixes_dir}/Lv2TurtleCorrectionTest.cpp")
        target_link_libraries(ferrolume_jucefixes_tests PRIVATE ferrolume_core GTest::gtest_main)
        gtest_discover_tests(ferrolume_jucefixes_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
    endif()
endif()
