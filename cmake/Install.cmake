# What `cmake --install` puts where, in four components: plugins (the VST3 and LV2 bundles),
# presets (the factory presets as .vstpreset files), tools (ferrolume-render) and app (the
# Standalone app as the program `ferrolume`, its desktop entry and its icon). `make run` and the
# Debian package both install through them.
#
# The folders follow the prefix. Under the user's home folder (--prefix ~, as `make run` installs)
# they are where hosts, shells and desktops look for a user's own: ~/.vst3, ~/.lv2,
# ~/.vst3/presets/Quorvane/Ferrolume, ~/.local/bin, ~/.local/share/applications and
# ~/.local/share/icons. Under any other prefix (/usr for a package, /usr/local) they are the
# system's: lib/vst3, lib/lv2, share/vst3/presets/Quorvane/Ferrolume, bin, share/applications and
# share/icons. A bundle replaces an older copy whole; presets replace only the files of the same
# names.
set(ferrolume_preset_subdir "presets/${ferrolume_company}/${ferrolume_product}")
install(CODE "
    get_filename_component(ferrolume_prefix \"\${CMAKE_INSTALL_PREFIX}\" REALPATH)
    get_filename_component(ferrolume_home \"\$ENV{HOME}\" REALPATH)
    if(DEFINED ENV{HOME} AND NOT \"\$ENV{HOME}\" STREQUAL \"\" AND ferrolume_prefix STREQUAL ferrolume_home)
        set(ferrolume_vst3_dir .vst3)
        set(ferrolume_lv2_dir .lv2)
        set(ferrolume_preset_dir .vst3/${ferrolume_preset_subdir})
        set(ferrolume_bin_dir .local/bin)
        set(ferrolume_share_dir .local/share)
    else()
        set(ferrolume_vst3_dir lib/vst3)
        set(ferrolume_lv2_dir lib/lv2)
        set(ferrolume_preset_dir share/vst3/${ferrolume_preset_subdir})
        set(ferrolume_bin_dir bin)
        set(ferrolume_share_dir share)
    endif()"
    ALL_COMPONENTS)

foreach(format VST3 LV2)
    string(TOLOWER "${format}" kind)
    get_target_property(bundle Ferrolume_${format} JUCE_PLUGIN_ARTEFACT_FILE)
    get_filename_component(bundle_name "${bundle}" NAME)
    install(CODE "file(REMOVE_RECURSE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${ferrolume_${kind}_dir}/${bundle_name}\")"
        COMPONENT plugins)
    install(DIRECTORY "${bundle}" DESTINATION "\${ferrolume_${kind}_dir}" COMPONENT plugins USE_SOURCE_PERMISSIONS)
endforeach()

install(DIRECTORY "${ferrolume_vst3_presets_dir}/" DESTINATION "\${ferrolume_preset_dir}" COMPONENT presets
    FILES_MATCHING PATTERN "*.vstpreset")

install(TARGETS ferrolume-render RUNTIME DESTINATION "\${ferrolume_bin_dir}" COMPONENT tools)

# The app under a Linux program's name, its desktop entry, which starts it by its full installed
# path (~/.local/bin need not be on the desktop's PATH), and its icon in the theme every desktop
# falls back on.
install(PROGRAMS "$<TARGET_FILE:Ferrolume_Standalone>" DESTINATION "\${ferrolume_bin_dir}" RENAME ferrolume COMPONENT app)
install(CODE "
    set(FERROLUME_APP \"\${CMAKE_INSTALL_PREFIX}/\${ferrolume_bin_dir}/ferrolume\")
    if(FERROLUME_APP MATCHES \" \")
        set(FERROLUME_APP \"\\\"\${FERROLUME_APP}\\\"\")
    endif()
    configure_file(\"${CMAKE_SOURCE_DIR}/source/standalone/ferrolume.desktop.in\" \"${CMAKE_BINARY_DIR}/standalone/ferrolume.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${ferrolume_share_dir}/applications\" TYPE FILE
        FILES \"${CMAKE_BINARY_DIR}/standalone/ferrolume.desktop\")"
    COMPONENT app)
install(FILES "${ferrolume_app_icon}" DESTINATION "\${ferrolume_share_dir}/icons/hicolor/256x256/apps" COMPONENT app)
