# The offline host programs of tools/ that the real-binary tests run, and the VST3 hosting library
# they and those tests share. Included by HostTests.cmake.

# The offline LV2 host (plain C++ on lilv; no JUCE).
add_executable (veltraxon-lv2host
    "${PROJECT_SOURCE_DIR}/tools/lv2host/main.cpp"
    "${PROJECT_SOURCE_DIR}/tools/lv2host/Lv2Host.cpp")
target_link_libraries (veltraxon-lv2host PRIVATE PkgConfig::LILV PkgConfig::SNDFILE veltraxon_warnings)

# JUCE compiled once more, this time with VST3 hosting; the plug-in's shared code stays without it.
set (VELTRAXON_VST3HOST_SOURCE "${PROJECT_SOURCE_DIR}/tools/vst3host/Vst3Host.cpp")
add_library (veltraxon_vst3host STATIC "${VELTRAXON_VST3HOST_SOURCE}")
target_include_directories (veltraxon_vst3host PUBLIC "${PROJECT_SOURCE_DIR}/tools")
target_link_libraries (veltraxon_vst3host
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_dsp
        juce::juce_recommended_config_flags
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
target_compile_definitions (veltraxon_vst3host PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_MODAL_LOOPS_PERMITTED=1)
# Our warnings for our file only; JUCE's own sources in this library are noisy under GCC 12.
set_source_files_properties ("${VELTRAXON_VST3HOST_SOURCE}" PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:veltraxon_warnings,INTERFACE_COMPILE_OPTIONS>")

# Users of the hosting library see JUCE exactly as it was compiled there (as juce_add_plugin does
# for its wrappers), without compiling the modules again.
function (veltraxon_use_vst3host target)
    target_link_libraries (${target} PRIVATE veltraxon_vst3host veltraxon_warnings)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:veltraxon_vst3host,COMPILE_DEFINITIONS>)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:veltraxon_vst3host,INCLUDE_DIRECTORIES>)
endfunction()

# The offline VST3 host, the LV2 host's twin.
add_executable (veltraxon-vst3host "${PROJECT_SOURCE_DIR}/tools/vst3host/main.cpp")
veltraxon_use_vst3host (veltraxon-vst3host)
