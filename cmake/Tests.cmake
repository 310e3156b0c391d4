# One GoogleTest runner for the in-process tests, grouped by area under tests/.

if (NOT VELTRAXON_TESTS)
    return()
endif()

enable_testing()
include (GoogleTest)

file (GLOB_RECURSE VELTRAXON_TEST_SOURCES CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/tests/*.cpp"
      "${PROJECT_SOURCE_DIR}/tests/*.h")
# Real-binary host tests build their own executables, and the in-process comparison with the real
# hosts joins this runner only when those hosts can be built (cmake/HostTests.cmake).
list (FILTER VELTRAXON_TEST_SOURCES EXCLUDE REGEX "/tests/hosts/")
list (REMOVE_ITEM VELTRAXON_TEST_SOURCES "${PROJECT_SOURCE_DIR}/tests/processor/RealHostTests.cpp")

# The ThreadSanitizer build runs the in-process thread tests only: no real-binary hosts, and
# no allocation counting (its replaced operator new clashes with the sanitizer's own).
if (VELTRAXON_THREAD_SANITIZER)
    list (FILTER VELTRAXON_TEST_SOURCES EXCLUDE REGEX "/tests/processor/(RealHostTests|RealTimeSafetyTests).cpp$")
    list (FILTER VELTRAXON_TEST_SOURCES EXCLUDE REGEX "/tests/support/AllocationCounter.(cpp|h)$")
endif()

add_executable (VeltraxonTests ${VELTRAXON_TEST_SOURCES})
target_include_directories (VeltraxonTests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries (VeltraxonTests PRIVATE Veltraxon veltraxon_warnings GTest::gtest)
target_compile_definitions (VeltraxonTests PRIVATE
    VELTRAXON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRAXON_BINARY_DIR="${PROJECT_BINARY_DIR}")

# The tests of the state shared between threads (state calls, presets, the box, the editor's
# lifetime, the stress runs) carry the label "threads"; the ThreadSanitizer run picks them by it.
set (VELTRAXON_THREAD_TESTS
     "ProcessorState.*:ProcessorStateThreads.*:*StateStress.*:*PresetSaveTiming.*:PresetManager.*:PresetBox*:EditorPresetButtons.*:EditorTest.OpensAndCloses*")

gtest_discover_tests (VeltraxonTests
    TEST_FILTER "-${VELTRAXON_THREAD_TESTS}"
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600)

gtest_discover_tests (VeltraxonTests
    TEST_FILTER "${VELTRAXON_THREAD_TESTS}"
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600 LABELS threads)

if (VELTRAXON_HOST_TESTS AND NOT VELTRAXON_THREAD_SANITIZER)
    include ("${PROJECT_SOURCE_DIR}/cmake/HostTests.cmake")
endif()

if (VELTRAXON_SCREEN_TESTS AND NOT VELTRAXON_THREAD_SANITIZER)
    include ("${PROJECT_SOURCE_DIR}/cmake/EditorTests.cmake")
endif()
