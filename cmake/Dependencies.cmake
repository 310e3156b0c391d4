# Everything comes from Debian packages installed by scripts/setup.sh.

find_package (JUCE 7.0.5 CONFIG REQUIRED)
find_package (PkgConfig REQUIRED)

if (VELTRAXON_TESTS)
    find_package (GTest REQUIRED)
    pkg_check_modules (LILV IMPORTED_TARGET lilv-0)
    pkg_check_modules (SNDFILE IMPORTED_TARGET sndfile)
endif()

if (VELTRAXON_BENCHMARKS)
    find_package (benchmark REQUIRED)
endif()
