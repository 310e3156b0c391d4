# Editor tests that need a real window, run under a virtual X display (Xvfb, from scripts/setup.sh).
# The same tests are also discovered one by one with the rest of their executables; without a display
# they skip there, and these entries run them for real, failing on a skip. Included by Tests.cmake
# when xvfb-run is there (Dependencies.cmake).

# veltraxon_add_screen_test (NAME EXECUTABLE GTEST_FILTER LABELS...)
function (veltraxon_add_screen_test name executable filter)
    add_test (NAME ${name}
              COMMAND "${VELTRAXON_XVFB_RUN}" -a -s "-screen 0 1920x1080x24"
                      "$<TARGET_FILE:${executable}>" "--gtest_filter=${filter}")
    set_tests_properties (${name} PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]" LABELS "${ARGN}")
endfunction()

if (TARGET VeltraxonHostTests)
    # The built VST3's editor, embedded in a host window: opens, resizes within its limits, closes.
    veltraxon_add_screen_test (Vst3EditorOnScreen VeltraxonHostTests "Vst3Editor.*" hosts screen)

    # The LV2 editor through our entry points (Bundles.cmake).
    veltraxon_add_screen_test (Lv2EditorOnScreen VeltraxonHostTests "Lv2Editor.*" hosts screen)
endif()

# The editor closes while a box's menu, a desktop window of its own, is open.
veltraxon_add_screen_test (EditorMenusOnScreen VeltraxonTests "EditorTest.ClosesWhileEitherBoxHasItsMenuOpen" screen)
