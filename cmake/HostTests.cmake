# Real-binary tests (label hosts): the built VST3 loaded through JUCE's hosting classes and the
# built LV2 bundle loaded through our own lilv host, both checked as a user's host would see them,
# and both compared with the processor run in-process. Included by Tests.cmake when lilv and
# libsndfile are there (Dependencies.cmake), so enable_testing() and GoogleTest are already in place.

include ("${PROJECT_SOURCE_DIR}/cmake/HostPrograms.cmake")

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

# The processor compared with the built bundles in the host programs. It links the plug-in's shared
# code for the in-process run, so it cannot share an executable with the tests below, which link
# JUCE compiled for hosting.
set (VELTRAXON_REAL_HOST_TEST_SOURCE "${PROJECT_SOURCE_DIR}/tests/hosts/RealHostTests.cpp")

add_executable (VeltraxonRealHostTests
    "${VELTRAXON_REAL_HOST_TEST_SOURCE}"
    "${PROJECT_SOURCE_DIR}/tests/support/TestHost.cpp"
    "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
target_include_directories (VeltraxonRealHostTests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries (VeltraxonRealHostTests PRIVATE Veltraxon veltraxon_warnings GTest::gtest)
target_compile_definitions (VeltraxonRealHostTests PRIVATE ${VELTRAXON_HOST_DEFINITIONS})

# Everything else in tests/hosts/ loads the binaries through the hosting library or the programs.
file (GLOB VELTRAXON_HOST_TEST_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/hosts/*Tests.cpp")
list (REMOVE_ITEM VELTRAXON_HOST_TEST_SOURCES "${VELTRAXON_REAL_HOST_TEST_SOURCE}")

add_executable (VeltraxonHostTests
    ${VELTRAXON_HOST_TEST_SOURCES}
    "${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp")
veltraxon_use_vst3host (VeltraxonHostTests)
target_link_libraries (VeltraxonHostTests PRIVATE GTest::gtest)
# The parameter IDs are the one piece of the plug-in these tests share with it.
target_include_directories (VeltraxonHostTests PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/source/processor")
target_compile_definitions (VeltraxonHostTests PRIVATE ${VELTRAXON_HOST_DEFINITIONS})

foreach (hostTests VeltraxonHostTests VeltraxonRealHostTests)
    # A plain `cmake --build` makes the binaries under test before the tests that load them.
    add_dependencies (${hostTests} Veltraxon_VST3 Veltraxon_LV2 veltraxon-lv2host veltraxon-vst3host)

    gtest_discover_tests (${hostTests}
        DISCOVERY_TIMEOUT 120
        PROPERTIES TIMEOUT 600 LABELS hosts)
endforeach()
