# Build switches and the floating-point rules every target shares.

set (CMAKE_CXX_STANDARD 17)
set (CMAKE_CXX_STANDARD_REQUIRED ON)
set (CMAKE_CXX_EXTENSIONS OFF)
set (CMAKE_POSITION_INDEPENDENT_CODE ON)
set (CMAKE_EXPORT_COMPILE_COMMANDS ON)

if (NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set (CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

option (VELTRAXON_SANITIZERS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option (VELTRAXON_THREAD_SANITIZER "Build with ThreadSanitizer (clang); only the tests labelled threads are built to run" OFF)
option (VELTRAXON_TESTS "Build the test suite" ON)
option (VELTRAXON_BENCHMARKS "Build the benchmarks" ON)
set (VELTRAXON_AAX_SDK_PATH "" CACHE PATH "Path to an AAX SDK; the AAX format is built only when this is set")

# The audio arithmetic is bit-exact: no contraction into FMA, no fast-math, no host-specific ISA.
add_compile_options (-ffp-contract=off -fno-fast-math)

if (VELTRAXON_SANITIZERS)
    add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options (-fsanitize=address,undefined)
endif()

if (VELTRAXON_THREAD_SANITIZER)
    if (VELTRAXON_SANITIZERS)
        message (FATAL_ERROR "ThreadSanitizer does not mix with AddressSanitizer: pick one")
    endif()

    add_compile_options (-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options (-fsanitize=thread)
endif()

# Warnings for our own code only; JUCE's headers are noisy under GCC 12.
add_library (veltraxon_warnings INTERFACE)
target_compile_options (veltraxon_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
