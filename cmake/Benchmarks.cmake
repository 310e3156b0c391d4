# Google Benchmark figures for the engine and the processor.

if (NOT VELTRAXON_BENCHMARKS)
    return()
endif()

file (GLOB VELTRAXON_BENCHMARK_SOURCES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/benchmarks/*.cpp")

add_executable (VeltraxonBenchmarks ${VELTRAXON_BENCHMARK_SOURCES})
target_link_libraries (VeltraxonBenchmarks PRIVATE Veltraxon veltraxon_warnings benchmark::benchmark)
# The benchmarks run on the tests' signals (tests/support/).
target_include_directories (VeltraxonBenchmarks PRIVATE "${PROJECT_SOURCE_DIR}/tests")
