# The JUCE modules, compiled into a static library with one configuration that all our code
# shares. The product links `ferrolume_juce`; host-side tools (which load plug-ins themselves) link
# `ferrolume_juce_host`, the same modules with VST3 and LV2 hosting switched on. Hosting only adds
# classes, so our code compiles once against either.
function(ferrolume_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS;LIBRARIES" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE
            ${ferrolume_juce_modules}
        PUBLIC
            juce::juce_recommended_config_flags
            # Debian's JUCE uses the system's image and compression libraries.
            ${ferrolume_system_libraries}
            ${ARG_LIBRARIES})
    target_compile_definitions(${name}
        PUBLIC
            ${ferrolume_juce_config}
            ${ARG_DEFINITIONS}
        INTERFACE
            $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    target_include_directories(${name}
        INTERFACE
            $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    set_target_properties(${name} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

set(ferrolume_juce_config
    ${ferrolume_codec_config}
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
if(JUCE_VERSION VERSION_LESS 8)
    # JUCE 8 has neither, and warns where they are set.
    list(APPEND ferrolume_juce_config JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_REPORT_APP_USAGE=0)
endif()

ferrolume_add_juce_library(ferrolume_juce)
ferrolume_add_juce_library(ferrolume_juce_host DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_LV2=1 LIBRARIES ${ferrolume_host_libraries})

if(ferrolume_instrumentation MATCHES "undefined")
    # Undefined behaviour inside JUCE and the libraries it bundles, not ours to change: its FLAC
    # reader shifts negative numbers left, and the serd parser of its LV2 hosting calls C callbacks
    # through pointers of another function type. Our own code keeps every check.
    foreach(library ferrolume_juce ferrolume_juce_host)
        target_compile_options(${library} PRIVATE -fno-sanitize=shift-base,function)
    endforeach()
endif()

# Compile-time view of JUCE (headers and configuration) without linking either library.
add_library(ferrolume_juce_headers INTERFACE)
target_include_directories(ferrolume_juce_headers INTERFACE $<TARGET_PROPERTY:ferrolume_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(ferrolume_juce_headers INTERFACE $<TARGET_PROPERTY:ferrolume_juce,COMPILE_DEFINITIONS>)
target_compile_features(ferrolume_juce_headers INTERFACE cxx_std_17)
