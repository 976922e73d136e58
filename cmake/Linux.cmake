# Linux: the plug-in formats hosts load there, and the libraries Debian's JUCE builds on.
set(ferrolume_juce_modules juce::juce_audio_utils)
set(ferrolume_system_libraries juce::pkgconfig_JUCE_IMG_LINUX_DEPS z)
set(ferrolume_plugin_formats VST3 LV2 Standalone)

# JUCE's FLAC and Ogg Vorbis readers, on Debian's codec libraries (Debian's JUCE ships without its
# copies of them). Only the host-side tools read files, so only they link the libraries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ferrolume_codecs REQUIRED IMPORTED_TARGET flac vorbisfile vorbisenc vorbis ogg)
set(ferrolume_codec_config JUCE_USE_FLAC=1 JUCE_USE_OGGVORBIS=1 JUCE_INCLUDE_FLAC_CODE=0 JUCE_INCLUDE_OGGVORBIS_CODE=0)
set(ferrolume_host_libraries PkgConfig::ferrolume_codecs)
