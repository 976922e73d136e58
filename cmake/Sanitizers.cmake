# Instrumented builds, for clang (configure with -DCMAKE_C_COMPILER=clang-14
# -DCMAKE_CXX_COMPILER=clang++-14). Included before any target is made, so that the flags reach
# everything: the JUCE libraries, our code, the plug-in module and the tests alike.
#
#   FERROLUME_SANITIZE=address,undefined   AddressSanitizer and UndefinedBehaviorSanitizer
#   FERROLUME_SANITIZE=thread              ThreadSanitizer
#   FERROLUME_FUZZ=ON                      libFuzzer coverage (with address and undefined) and the
#                                          fuzz targets in tests/fuzz
#
# Undefined behaviour stops the program at the first finding instead of printing and going on, so
# that a finding fails the test that caused it.

set(FERROLUME_SANITIZE "" CACHE STRING "Sanitizers for every target, as given to -fsanitize= (clang)")

set(ferrolume_instrumentation "")
if(FERROLUME_SANITIZE)
    set(ferrolume_instrumentation "${FERROLUME_SANITIZE}")
endif()
if(FERROLUME_FUZZ)
    set(ferrolume_instrumentation "fuzzer-no-link,address,undefined")
endif()

if(ferrolume_instrumentation)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "Sanitizer and fuzzing builds need clang: -DCMAKE_CXX_COMPILER=clang++-14")
    endif()

    add_compile_options(-fsanitize=${ferrolume_instrumentation} -fno-omit-frame-pointer -g)
    # The link needs no fuzzer runtime: only the fuzz targets bring their own main.
    string(REPLACE "fuzzer-no-link," "" ferrolume_link_sanitizers "${ferrolume_instrumentation}")
    add_link_options(-fsanitize=${ferrolume_link_sanitizers})

    if(ferrolume_instrumentation MATCHES "undefined")
        # VST3 objects cross module boundaries as COM-style interfaces: a host declares the
        # interfaces from their published description, so an object it calls is of a class it has
        # never seen, which the dynamic-type check (vptr) takes for a wrong type.
        add_compile_options(-fno-sanitize-recover=undefined -fno-sanitize=vptr)
    endif()
endif()

# The plug-in modules are linked with --no-undefined (JUCE's CMake support adds it), but an
# instrumented module calls into the sanitizer runtime that the program loading it carries: those
# calls are left for the loader. Run once all targets exist.
function(ferrolume_leave_runtime_symbols_to_the_loader)
    get_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        get_target_property(options ${target} LINK_OPTIONS)
        if(type MATCHES "MODULE_LIBRARY|SHARED_LIBRARY" AND options)
            list(REMOVE_ITEM options "-Wl,--no-undefined")
            set_target_properties(${target} PROPERTIES LINK_OPTIONS "${options}")
        endif()
    endforeach()
endfunction()

if(ferrolume_instrumentation)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL ferrolume_leave_runtime_symbols_to_the_loader)
endif()
