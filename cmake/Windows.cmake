# Windows, cross-built with cmake/mingw-w64-x86_64.cmake (see tools/windows/): the VST3 module and
# its own test host, nothing else. The JUCE library holds only the modules the plug-in uses, which
# leaves out the audio file formats, and since Debian's JUCE takes libpng and libjpeg from the
# system, it links static builds of them made by tools/windows/build-image-libs.sh, given by full
# path.
set(FERROLUME_WINDOWS_DEPS "${CMAKE_SOURCE_DIR}/build-windows-deps/prefix" CACHE PATH
    "Where tools/windows/build-image-libs.sh installed libpng and libjpeg for Windows")
find_library(ferrolume_windows_zlib NAMES libz.a REQUIRED)
add_library(ferrolume_windows_image_libraries INTERFACE)
target_include_directories(ferrolume_windows_image_libraries INTERFACE "${FERROLUME_WINDOWS_DEPS}/include")
target_link_libraries(ferrolume_windows_image_libraries INTERFACE
    "${FERROLUME_WINDOWS_DEPS}/lib/libpng16.a"
    "${FERROLUME_WINDOWS_DEPS}/lib/libjpeg.a"
    "${ferrolume_windows_zlib}")

set(ferrolume_juce_modules juce::juce_audio_processors juce::juce_gui_basics)
set(ferrolume_system_libraries ferrolume_windows_image_libraries)
set(ferrolume_plugin_formats VST3)
set(ferrolume_codec_config JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)
set(ferrolume_host_libraries)
