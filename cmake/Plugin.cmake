# The plug-in: one shared-code target (JUCE plus our processor, presets and editor),
# wrapped by each format. Tests and benchmarks link the same shared-code target.

set (VELTRAXON_FORMATS VST3 LV2 Standalone)

if (VELTRAXON_AAX_SDK_PATH)
    juce_set_aax_sdk_path ("${VELTRAXON_AAX_SDK_PATH}")
    list (APPEND VELTRAXON_FORMATS AAX)
endif()

set (VELTRAXON_LV2_URI "https://morvandel.com/plugins/Veltraxon")

juce_add_plugin (Veltraxon
    PRODUCT_NAME "Veltraxon"
    COMPANY_NAME "Morvandel"
    COMPANY_WEBSITE "https://morvandel.com"
    COMPANY_EMAIL "support@morvandel.com"
    BUNDLE_ID "com.Morvandel.Veltraxon"
    PLUGIN_MANUFACTURER_CODE Manu
    PLUGIN_CODE Rudi
    VERSION 2.5.0
    FORMATS ${VELTRAXON_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Fx Dynamics
    AAX_CATEGORY AAX_ePlugInCategory_Dynamics
    LV2URI "${VELTRAXON_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

file (GLOB_RECURSE VELTRAXON_SOURCES CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/source/*.cpp"
      "${PROJECT_SOURCE_DIR}/source/*.h")
# The engine's files build the engine library (Engine.cmake).
list (REMOVE_ITEM VELTRAXON_SOURCES ${VELTRAXON_ENGINE_SOURCES})
# The format entry points belong to their wrapper targets (cmake/Bundles.cmake).
list (FILTER VELTRAXON_SOURCES EXCLUDE REGEX "/source/formats/")

target_sources (Veltraxon PRIVATE ${VELTRAXON_SOURCES})

target_include_directories (Veltraxon PUBLIC
    "${PROJECT_SOURCE_DIR}/source"
    "${PROJECT_SOURCE_DIR}/source/processor"
    "${PROJECT_SOURCE_DIR}/source/presets"
    "${PROJECT_SOURCE_DIR}/source/editor")

target_compile_definitions (Veltraxon PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    # The preset save and load dialogs block until the user answers.
    JUCE_MODAL_LOOPS_PERMITTED=1
    JucePlugin_LV2URI="${VELTRAXON_LV2_URI}")

target_link_libraries (Veltraxon
    PRIVATE
        veltraxon_warnings
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        veltraxon_engine
        juce::juce_recommended_config_flags)

# The JUCE modules compile once, into this target. Consumers (tests, benchmarks) see the same
# headers without compiling the module sources again; juce_add_plugin already re-exports the
# module configuration, minus the per-format switches.
target_include_directories (Veltraxon INTERFACE $<TARGET_PROPERTY:Veltraxon,INCLUDE_DIRECTORIES>)
