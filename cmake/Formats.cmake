# What each plug-in format needs beyond JUCE's own targets.

if(TARGET Ferrolume_Standalone)
    # The app's window brings in JUCE's audio file formats, and with them the codec libraries.
    target_link_libraries(Ferrolume_Standalone PRIVATE ${ferrolume_host_libraries})
    # The application is our own around JUCE's standalone window (source/standalone/): a Presets
    # menu of the factory presets, the keyboard on the pedal from the start, ALSA's default device
    # and no other until the user chooses, and the window's icon. All but the application and its
    # window are a library of their own, which the tests link too.
    set(standalone_dir "${CMAKE_SOURCE_DIR}/source/standalone")
    find_package(ALSA REQUIRED)
    add_library(ferrolume_standalone_code STATIC
        "${standalone_dir}/FactoryPresetMenu.cpp" "${standalone_dir}/PedalIcon.cpp" "${standalone_dir}/SystemAudioDevices.cpp")
    target_link_libraries(ferrolume_standalone_code PUBLIC ferrolume_code ALSA::ALSA PRIVATE juce::juce_recommended_warning_flags)
    target_compile_options(ferrolume_standalone_code PRIVATE -Wshadow -Wconversion -Wno-sign-conversion)
    target_sources(Ferrolume_Standalone PRIVATE "${standalone_dir}/StandaloneApp.cpp" "${standalone_dir}/StandaloneWindow.cpp")
    target_compile_definitions(Ferrolume_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
    target_link_libraries(Ferrolume_Standalone PRIVATE ferrolume_standalone_code)
    # Our sources in the app's target are held to the same warnings as the rest of our code.
    get_target_property(recommended_warnings juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
    set_source_files_properties("${standalone_dir}/StandaloneApp.cpp" "${standalone_dir}/StandaloneWindow.cpp" PROPERTIES COMPILE_OPTIONS "${recommended_warnings};-Wshadow;-Wconversion;-Wno-sign-conversion")

    # The icon, a PNG the desktop's menus show (cmake/Install.cmake), drawn from the skin at build
    # time and made with the app.
    add_executable(ferrolume-app-icon "${standalone_dir}/PedalIconMain.cpp")
    target_link_libraries(ferrolume-app-icon PRIVATE ferrolume_standalone_code ferrolume_core juce::juce_recommended_warning_flags)
    set(ferrolume_app_icon "${CMAKE_BINARY_DIR}/standalone/ferrolume.png" CACHE INTERNAL "")
    add_custom_command(
        OUTPUT "${ferrolume_app_icon}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/standalone"
        COMMAND ferrolume-app-icon 256 "${ferrolume_app_icon}"
        DEPENDS ferrolume-app-icon
        COMMENT "Drawing the app's icon")
    add_custom_target(ferrolume_app_icon ALL DEPENDS "${ferrolume_app_icon}")
    add_dependencies(Ferrolume_Standalone ferrolume_app_icon)
endif()
if(TARGET Ferrolume_LV2)
    if(ferrolume_instrumentation MATCHES "undefined")
        # JUCE's LV2 client reads a time position whose fields a host may leave out by offsetting a
        # null atom pointer before it checks it (juce_LV2Common.h): JUCE's undefined behaviour, in
        # JUCE's wrapper sources, the only ones this target compiles itself.
        target_compile_options(Ferrolume_LV2 PRIVATE -fno-sanitize=pointer-overflow)
    endif()
    # The module's entry points wrap JUCE's client, which is compiled under other names, so that
    # the plug-in reads the song position that hosts give as a bar and a beat, and the block
    # lengths in whatever size hosts give them (source/framework/lv2/).
    target_sources(Ferrolume_LV2 PRIVATE "${CMAKE_SOURCE_DIR}/source/framework/lv2/Lv2Entry.cpp")
    target_include_directories(Ferrolume_LV2 PRIVATE "${CMAKE_SOURCE_DIR}/source")
    target_compile_definitions(Ferrolume_LV2 PRIVATE
        lv2_descriptor=JuceLv2Descriptor
        lv2ui_descriptor=JuceLv2UiDescriptor)
    target_sources(ferrolume_code PRIVATE
        "${CMAKE_SOURCE_DIR}/source/framework/lv2/Lv2IntegerOptions.cpp"
        "${CMAKE_SOURCE_DIR}/source/framework/lv2/Lv2SongPosition.cpp")
    # Debian's client otherwise falls back to the bare product name as the plug-in's URI before
    # the generated definition is read.
    target_compile_definitions(Ferrolume_LV2 PRIVATE JucePlugin_LV2URI="${ferrolume_lv2_uri}")
    # After JUCE's helper has written the bundle's Turtle files: the plug-in's class and the presets.
    add_custom_command(TARGET Ferrolume_LV2 POST_BUILD
        COMMAND "$<TARGET_FILE:ferrolume-presets>" --lv2 "$<TARGET_FILE_DIR:Ferrolume_LV2>" "${ferrolume_lv2_uri}"
        VERBATIM)
    add_dependencies(Ferrolume_LV2 ferrolume-presets)
endif()
