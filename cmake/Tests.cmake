# The tests, one GoogleTest executable per kind, grouped by area under tests/.
#
# Every ctest test carries a label that says what it needs:
#   unit    in-process tests of the engine, processor, presets and editor (VeltraxonTests); they
#           build and run without the bundles or the host programs, so `ctest -L unit` is quick
#   hosts   real-binary tests: the built VST3 and LV2 loaded as hosts load them, and the host
#           programs of tools/ run on them (VeltraxonHostTests, VeltraxonRealHostTests)
#   screen  editors in a real window under a virtual X display (EditorTests.cmake, Bundles.cmake);
#           those of the built bundles are labelled hosts as well
#   artwork the artwork generator redraws the committed pictures pixel for pixel (Artwork.cmake)
# Tests that need a tool the machine lacks are left out at configure (Dependencies.cmake).

if (NOT VELTRAXON_TESTS)
    return()
endif()

enable_testing()
include (GoogleTest)

# Everything under tests/ but the real-binary tests in tests/hosts/ (HostTests.cmake).
file (GLOB_RECURSE VELTRAXON_TEST_SOURCES CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/tests/*.cpp"
      "${PROJECT_SOURCE_DIR}/tests/*.h")
list (FILTER VELTRAXON_TEST_SOURCES EXCLUDE REGEX "/tests/hosts/")

# The ThreadSanitizer build runs the in-process thread tests only: no real-binary hosts, and
# no allocation counting (its replaced operator new clashes with the sanitizer's own).
if (VELTRAXON_THREAD_SANITIZER)
    list (FILTER VELTRAXON_TEST_SOURCES EXCLUDE REGEX "/tests/processor/RealTimeSafetyTests.cpp$")
    list (FILTER VELTRAXON_TEST_SOURCES EXCLUDE REGEX "/tests/support/AllocationCounter.(cpp|h)$")
endif()

add_executable (VeltraxonTests ${VELTRAXON_TEST_SOURCES})
target_include_directories (VeltraxonTests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries (VeltraxonTests PRIVATE Veltraxon veltraxon_warnings GTest::gtest)
target_compile_definitions (VeltraxonTests PRIVATE
    VELTRAXON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRAXON_BINARY_DIR="${PROJECT_BINARY_DIR}")

# The ThreadSanitizer build runs only the tests of the state shared between threads: state
# calls, presets, the box, the editor's lifetime and the stress runs.
set (VELTRAXON_THREAD_TESTS
     "ProcessorState.*:ProcessorStateThreads.*:*StateStress.*:*PresetSaveTiming.*:PresetManager.*:PresetBox*:EditorPresetButtons.*:EditorTest.OpensAndCloses*")

if (VELTRAXON_THREAD_SANITIZER)
    set (unitTestFilter "${VELTRAXON_THREAD_TESTS}")
else()
    set (unitTestFilter "*")
endif()

gtest_discover_tests (VeltraxonTests
    TEST_FILTER "${unitTestFilter}"
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600 LABELS unit)

if (VELTRAXON_HOST_TESTS AND NOT VELTRAXON_THREAD_SANITIZER)
    include ("${PROJECT_SOURCE_DIR}/cmake/HostTests.cmake")
endif()

if (VELTRAXON_SCREEN_TESTS AND NOT VELTRAXON_THREAD_SANITIZER)
    include ("${PROJECT_SOURCE_DIR}/cmake/EditorTests.cmake")
endif()
