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
option (VELTRAXON_TESTS "Build the test suite (parts whose tools are missing turn off)" ON)
option (VELTRAXON_BENCHMARKS "Build the benchmarks (off when Google Benchmark is missing)" ON)
option (VELTRAXON_REQUIRE_TEST_TOOLS "Stop at configure when a tool of the tests or benchmarks is missing" OFF)
option (VELTRAXON_THREAD_SANITIZER "Build with ThreadSanitizer (clang); runs only the tests of the state shared between threads" OFF)
set (VELTRAXON_AAX_SDK_PATH "" CACHE PATH "Path to an AAX SDK; the AAX format is built only when this is set")

# The audio arithmetic is bit-exact: no contraction into FMA, no fast-math, no host-specific ISA.
if (MSVC)
    # /fp:precise never contracts on its own since Visual Studio 2022 (that takes /fp:contract), and we
    # set no /arch that would give an older compiler FMA instructions to contract into.
    add_compile_options (/fp:precise)

    # clang-cl follows Clang's own default, which fuses within an expression.
    if (CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options (/clang:-ffp-contract=off)
    endif()
elseif (CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options (-ffp-contract=off -fno-fast-math)
else()
    message (WARNING "Unknown compiler ${CMAKE_CXX_COMPILER_ID}: make sure it neither fuses nor reorders floating-point operations")
endif()

if (VELTRAXON_SANITIZERS)
    if (MSVC)
        # MSVC has AddressSanitizer only.
        add_compile_options (/fsanitize=address)
    else()
        add_compile_options (-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        add_link_options (-fsanitize=address,undefined)
    endif()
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

if (MSVC)
    target_compile_options (veltraxon_warnings INTERFACE /W4 /wd4100) # C4100: unreferenced parameter
else()
    target_compile_options (veltraxon_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)
endif()
