# What `cmake --install` puts where, in three components: plugins (the VST3 and LV2 bundles),
# presets (the factory presets as .vstpreset files) and tools (ferrolume-render). `make run` and
# the Debian package both install through them.
#
# The folders follow the prefix. Under the user's home folder (--prefix ~, as `make run` installs)
# they are where hosts and shells look for a user's own: ~/.vst3, ~/.lv2,
# ~/.vst3/presets/Quorvane/Ferrolume and ~/.local/bin. Under any other prefix (/usr for a package,
# /usr/local) they are the system's: lib/vst3, lib/lv2, share/vst3/presets/Quorvane/Ferrolume and
# bin. A bundle replaces an older copy whole; presets replace only the files of the same names.
set(ferrolume_preset_subdir "presets/${ferrolume_company}/${ferrolume_product}")
install(CODE "
    get_filename_component(ferrolume_prefix \"\${CMAKE_INSTALL_PREFIX}\" REALPATH)
    get_filename_component(ferrolume_home \"\$ENV{HOME}\" REALPATH)
    if(DEFINED ENV{HOME} AND NOT \"\$ENV{HOME}\" STREQUAL \"\" AND ferrolume_prefix STREQUAL ferrolume_home)
        set(ferrolume_vst3_dir .vst3)
        set(ferrolume_lv2_dir .lv2)
        set(ferrolume_preset_dir .vst3/${ferrolume_preset_subdir})
        set(ferrolume_bin_dir .local/bin)
    else()
        set(ferrolume_vst3_dir lib/vst3)
        set(ferrolume_lv2_dir lib/lv2)
        set(ferrolume_preset_dir share/vst3/${ferrolume_preset_subdir})
        set(ferrolume_bin_dir bin)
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
