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

add_executable (VeltraxonTests ${VELTRAXON_TEST_SOURCES})
target_include_directories (VeltraxonTests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries (VeltraxonTests PRIVATE Veltraxon veltraxon_warnings GTest::gtest)
target_compile_definitions (VeltraxonTests PRIVATE
    VELTRAXON_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELTRAXON_BINARY_DIR="${PROJECT_BINARY_DIR}")

gtest_discover_tests (VeltraxonTests
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600)

if (VELTRAXON_HOST_TESTS)
    include ("${PROJECT_SOURCE_DIR}/cmake/HostTests.cmake")
endif()

if (VELTRAXON_SCREEN_TESTS)
    include ("${PROJECT_SOURCE_DIR}/cmake/EditorTests.cmake")
endif()
