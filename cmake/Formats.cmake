# What each plug-in format needs beyond JUCE's own targets.

if(TARGET Ferrolume_Standalone)
    # The app's window brings in JUCE's audio file formats, and with them the codec libraries.
    target_link_libraries(Ferrolume_Standalone PRIVATE ${ferrolume_host_libraries})
endif()
if(TARGET Ferrolume_LV2)
    if(ferrolume_instrumentation MATCHES "undefined")
        # JUCE's LV2 client reads a time position whose fields a host may leave out by offsetting a
        # null atom pointer before it checks it (juce_LV2Common.h): JUCE's undefined behaviour, in
        # JUCE's wrapper sources, the only ones this target compiles itself.
        target_compile_options(Ferrolume_LV2 PRIVATE -fno-sanitize=pointer-overflow)
    endif()
    # The module's entry points wrap JUCE's client, which is compiled under other names, so that
    # the plug-in reads the song position that hosts give as a bar and a beat
    # (source/framework/lv2/).
    target_sources(Ferrolume_LV2 PRIVATE "${CMAKE_SOURCE_DIR}/source/framework/lv2/Lv2Entry.cpp")
    target_include_directories(Ferrolume_LV2 PRIVATE "${CMAKE_SOURCE_DIR}/source")
    target_compile_definitions(Ferrolume_LV2 PRIVATE
        lv2_descriptor=JuceLv2Descriptor
        lv2ui_descriptor=JuceLv2UiDescriptor)
    target_sources(ferrolume_code PRIVATE "${CMAKE_SOURCE_DIR}/source/framework/lv2/Lv2SongPosition.cpp")
    # Debian's client otherwise falls back to the bare product name as the plug-in's URI before
    # the generated definition is read.
    target_compile_definitions(Ferrolume_LV2 PRIVATE JucePlugin_LV2URI="${ferrolume_lv2_uri}")
    # After JUCE's helper has written the bundle's Turtle files: the plug-in's class and the presets.
    add_custom_command(TARGET Ferrolume_LV2 POST_BUILD
        COMMAND "$<TARGET_FILE:ferrolume-presets>" --lv2 "$<TARGET_FILE_DIR:Ferrolume_LV2>" "${ferrolume_lv2_uri}"
        VERBATIM)
    add_dependencies(Ferrolume_LV2 ferrolume-presets)
endif()
