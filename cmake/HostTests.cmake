# Real-binary host tests: the built VST3 loaded through JUCE's hosting classes and the built LV2
# bundle loaded through our own lilv host, both checked as a user's host would see them.
# Included by Tests.cmake when lilv and libsndfile are there (Dependencies.cmake), so enable_testing()
# and GoogleTest are already in place.

# The offline LV2 host (plain C++ on lilv; no JUCE).
add_executable (veltraxon-lv2host
    "${PROJECT_SOURCE_DIR}/tools/lv2host/main.cpp"
    "${PROJECT_SOURCE_DIR}/tools/lv2host/Lv2Host.cpp")
target_link_libraries (veltraxon-lv2host PRIVATE PkgConfig::LILV PkgConfig::SNDFILE veltraxon_warnings)

# JUCE compiled once more, this time with VST3 hosting; the plug-in's shared code stays without it.
add_library (veltraxon_vst3host STATIC "${PROJECT_SOURCE_DIR}/tests/hosts/Vst3Host.cpp")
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
set_source_files_properties ("${PROJECT_SOURCE_DIR}/tests/hosts/Vst3Host.cpp" PROPERTIES
    COMPILE_OPTIONS "$<TARGET_PROPERTY:veltraxon_warnings,INTERFACE_COMPILE_OPTIONS>")

# Users of the hosting library see JUCE exactly as it was compiled there (as juce_add_plugin does
# for its wrappers), without compiling the modules again.
function (veltraxon_use_vst3host target)
    target_link_libraries (${target} PRIVATE veltraxon_vst3host veltraxon_warnings)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:veltraxon_vst3host,COMPILE_DEFINITIONS>)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:veltraxon_vst3host,INCLUDE_DIRECTORIES>)
endfunction()

add_executable (veltraxon-vst3host "${PROJECT_SOURCE_DIR}/tests/hosts/Vst3HostMain.cpp")
veltraxon_use_vst3host (veltraxon-vst3host)

get_target_property (VELTRAXON_VST3_BUNDLE Veltraxon_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property (VELTRAXON_LV2_BUNDLE Veltraxon_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
get_filename_component (VELTRAXON_LV2_DIR "${VELTRAXON_LV2_BUNDLE}" DIRECTORY)

# Where the host programs and the built binaries are; HostRun.h reads these.
set (VELTRAXON_HOST_DEFINITIONS
    VELTRAXON_LV2HOST="$<TARGET_FILE:veltraxon-lv2host>"
    VELTRAXON_VST3HOST="$<TARGET_FILE:veltraxon-vst3host>"
    VELTRAXON_VST3_BUNDLE="${VELTRAXON_VST3_BUNDLE}"
    VELTRAXON_LV2_DIR="${VELTRAXON_LV2_DIR}"
    VELTRAXON_LV2_URI="${VELTRAXON_LV2_URI}")

file (GLOB VELTRAXON_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/hosts/*Tests.cpp")

add_executable (VeltraxonHostTests
    ${VELTRAXON_HOST_TEST_SOURCES}
    "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
veltraxon_use_vst3host (VeltraxonHostTests)
target_link_libraries (VeltraxonHostTests PRIVATE GTest::gtest)
target_include_directories (VeltraxonHostTests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_compile_definitions (VeltraxonHostTests PRIVATE ${VELTRAXON_HOST_DEFINITIONS})

# A plain `cmake --build` makes the binaries under test before the tests that load them.
add_dependencies (VeltraxonHostTests Veltraxon_VST3 Veltraxon_LV2 veltraxon-lv2host veltraxon-vst3host)

# The in-process tests compare their output with a real host's through HostRun.h.
target_sources (VeltraxonTests PRIVATE "${PROJECT_SOURCE_DIR}/tests/processor/RealHostTests.cpp")
target_compile_definitions (VeltraxonTests PRIVATE ${VELTRAXON_HOST_DEFINITIONS})

gtest_discover_tests (VeltraxonHostTests
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600)

# The in-process tests compare the processor with the built bundles in the real hosts.
add_dependencies (VeltraxonTests Veltraxon_VST3 Veltraxon_LV2 veltraxon-lv2host veltraxon-vst3host)
