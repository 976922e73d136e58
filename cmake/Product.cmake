# The product: our code in one library, the pictures it embeds, and the plug-in targets hosts load.

# The pedal's pictures, embedded into the module.
juce_add_binary_data(ferrolume_assets
    HEADER_NAME FerrolumeAssets.h
    NAMESPACE FerrolumeAssets
    SOURCES
        "${CMAKE_SOURCE_DIR}/assets/skin.png"
        "${CMAKE_SOURCE_DIR}/assets/lever.png"
        "${CMAKE_SOURCE_DIR}/assets/sync.png"
        "${CMAKE_SOURCE_DIR}/assets/lights.png")
set_target_properties(ferrolume_assets PROPERTIES POSITION_INDEPENDENT_CODE TRUE)

# Our own code: the pedal framework and the pedals built on it. The plug-in targets, the tools,
# the tests and the benchmarks all link this one library.
add_library(ferrolume_code STATIC)
add_subdirectory(source)
target_include_directories(ferrolume_code PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/source")
target_link_libraries(ferrolume_code
    PUBLIC
        ferrolume_juce_headers
        ferrolume_assets
    PRIVATE
        juce::juce_recommended_warning_flags)
# Exact, reproducible single-precision arithmetic: no fused multiply-adds, no reordering.
target_compile_options(ferrolume_code PUBLIC -ffp-contract=off -fno-fast-math)
# Lets the vectoriser turn float selects into masks; no result changes (nothing here traps on FP).
target_compile_options(ferrolume_code PRIVATE -fno-trapping-math)
target_compile_options(ferrolume_code PRIVATE -Wshadow -Wconversion -Wno-sign-conversion)
set_target_properties(ferrolume_code PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# What a program links: our code with the product's JUCE, or with the hosting JUCE.
add_library(ferrolume_core INTERFACE)
target_link_libraries(ferrolume_core INTERFACE ferrolume_code ferrolume_juce)
add_library(ferrolume_hosting INTERFACE)
target_link_libraries(ferrolume_hosting INTERFACE ferrolume_code ferrolume_juce_host)

# The LV2 identity that hosts store in their sessions: a name, not a web address (the product has
# none). It must never change.
set(ferrolume_lv2_uri "urn:quorvane:ferrolume")

# The product's four-letter codes, from which JUCE forms the VST3 class IDs.
set(ferrolume_manufacturer_code Qrvn)
set(ferrolume_plugin_code Tsry)
string(HEX "${ferrolume_manufacturer_code}${ferrolume_plugin_code}" codes_hex)
string(TOUPPER "ABCDEF019182FAEB${codes_hex}" ferrolume_vst3_component_class)

# The product: Ferrolume by Quorvane. These values are what hosts see and store.
set(ferrolume_product Ferrolume)
set(ferrolume_company Quorvane)
juce_add_plugin(Ferrolume
    PRODUCT_NAME "${ferrolume_product}"
    COMPANY_NAME "${ferrolume_company}"
    COMPANY_WEBSITE ""
    COMPANY_EMAIL ""
    BUNDLE_ID "com.quorvane.ferrolume"
    PLUGIN_MANUFACTURER_CODE ${ferrolume_manufacturer_code}
    PLUGIN_CODE ${ferrolume_plugin_code}
    VERSION ${PROJECT_VERSION}
    DESCRIPTION "Step-sequenced modulation pedal"
    FORMATS ${ferrolume_plugin_formats}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Modulation
    LV2URI "${ferrolume_lv2_uri}"
    COPY_PLUGIN_AFTER_BUILD FALSE)
target_link_libraries(Ferrolume PRIVATE ferrolume_core)
target_compile_definitions(Ferrolume
    PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0)
