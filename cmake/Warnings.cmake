# Warnings as errors for our own sources, in every target that compiles them; JUCE's sources, the
# VST3 SDK's and the generated ones keep their own warnings. Included last, when every target is
# made.
#
# Inputs: FERROLUME_WARNINGS_AS_ERRORS (on for the native GCC build, which `make test` and CI use;
# the clang builds of the sanitizers and fuzzers and the MinGW cross-build keep warnings as
# warnings, their compilers' extra warnings being reported there, not fatal).
# Outputs: the COMPILE_OPTIONS of our source files.
#
# The warnings are JUCE's recommended set (juce::juce_recommended_warning_flags) as JUCE 7 gives it.
# JUCE 8 adds -Wfloat-equal, which our code leaves off: the engine and the caches compare floats
# exactly on purpose (a value unchanged to the bit, a key that must match to the bit).
# Inputs: CMAKE_CXX_COMPILER_ID and _VERSION.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT CMAKE_CROSSCOMPILING)
    set(warnings_as_errors_default ON)
else()
    set(warnings_as_errors_default OFF)
endif()
option(FERROLUME_WARNINGS_AS_ERRORS "Fail the build on any warning in our own sources" ${warnings_as_errors_default})

function(ferrolume_collect_targets directory result)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        ferrolume_collect_targets("${subdirectory}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

set(own_source_options -Wno-float-equal)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 14)
    # GCC 14 (Debian 13) reports a write past the end inside JUCE's AudioBuffer::allocateData where
    # a test's buffer size comes from a table: a false report of its object-size tracking through
    # JUCE's header, which GCC 12 does not make and the sanitizer builds do not confirm.
    list(APPEND own_source_options -Wno-stringop-overflow)
endif()
if(FERROLUME_WARNINGS_AS_ERRORS)
    list(APPEND own_source_options -Werror)
endif()

if(NOT MSVC)
    ferrolume_collect_targets("${CMAKE_SOURCE_DIR}" all_targets)
    foreach(target IN LISTS all_targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
            continue()
        endif()
        get_target_property(target_dir ${target} SOURCE_DIR)
        get_target_property(sources ${target} SOURCES)
        foreach(source IN LISTS sources)
            if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.(c|cc|cpp)$")
                continue()
            endif()
            get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_dir}")
            if(path MATCHES "^${CMAKE_SOURCE_DIR}/(source|tests|tools|bench)/")
                set_property(SOURCE "${path}" TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${own_source_options})
            endif()
        endforeach()
    endforeach()
endif()
