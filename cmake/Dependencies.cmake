# Everything comes from Debian packages installed by scripts/setup.sh.
#
# The plug-in needs JUCE only. The tests, the benchmarks and the artwork generator need more; when
# one of their tools is missing, the part that needs it turns off and one message lists what was
# turned off. With VELTRAXON_REQUIRE_TEST_TOOLS (scripts/test.sh sets it) the same list stops the
# configure instead, so that no test is skipped without notice.

find_package (JUCE 7.0.5 CONFIG REQUIRED)
find_package (PkgConfig REQUIRED)

set (veltraxonTurnedOff)

if (VELTRAXON_TESTS)
    find_package (GTest)

    if (NOT GTest_FOUND)
        list (APPEND veltraxonTurnedOff "the tests: GoogleTest (libgtest-dev)")
        set (VELTRAXON_TESTS OFF)
    endif()
endif()

# Real-binary tests: the built bundles loaded by our LV2 host (lilv) and VST3 host.
set (VELTRAXON_HOST_TESTS OFF)

if (VELTRAXON_TESTS)
    pkg_check_modules (LILV IMPORTED_TARGET lilv-0)
    pkg_check_modules (SNDFILE IMPORTED_TARGET sndfile)

    if (TARGET PkgConfig::LILV AND TARGET PkgConfig::SNDFILE)
        set (VELTRAXON_HOST_TESTS ON)
    else()
        list (APPEND veltraxonTurnedOff "the real-host tests: lilv and libsndfile (liblilv-dev lv2-dev libsndfile1-dev)")
    endif()
endif()

# Editor tests in a real window, under a virtual X display.
set (VELTRAXON_SCREEN_TESTS OFF)

if (VELTRAXON_TESTS)
    find_program (VELTRAXON_XVFB_RUN xvfb-run)

    if (VELTRAXON_XVFB_RUN)
        set (VELTRAXON_SCREEN_TESTS ON)
    else()
        list (APPEND veltraxonTurnedOff "the on-screen editor tests: xvfb-run (xvfb)")
    endif()
endif()

if (VELTRAXON_BENCHMARKS)
    find_package (benchmark)

    if (NOT benchmark_FOUND)
        list (APPEND veltraxonTurnedOff "the benchmarks: Google Benchmark (libbenchmark-dev)")
        set (VELTRAXON_BENCHMARKS OFF)
    endif()
endif()

# The artwork generator writes 16-bit PNGs with libpng; a test checks the committed artwork with it.
find_package (PNG)
set (VELTRAXON_ARTWORK_GENERATOR ${PNG_FOUND})

if (NOT PNG_FOUND)
    list (APPEND veltraxonTurnedOff "the artwork generator and its check: libpng (libpng-dev)")
endif()

if (veltraxonTurnedOff)
    list (JOIN veltraxonTurnedOff "\n  " turnedOffText)

    if (VELTRAXON_REQUIRE_TEST_TOOLS)
        message (FATAL_ERROR "Missing tools for:\n  ${turnedOffText}\nRun scripts/setup.sh to install them.")
    endif()

    message (WARNING "Turned off for want of their tools:\n  ${turnedOffText}\n"
                     "The plug-in builds all the same; scripts/setup.sh installs the tools.")
endif()
