# Editor tests that need a real window, run under a virtual X display (Xvfb, from scripts/setup.sh).
# The same tests are also discovered one by one with the rest of their executables; without a display
# they skip there, and these entries run them for real. Included by Tests.cmake when xvfb-run is
# there (Dependencies.cmake).

if (TARGET VeltraxonHostTests)
    # The built VST3's editor, embedded in a host window: opens, resizes within its limits, closes.
    add_test (NAME Vst3EditorOnScreen
              COMMAND "${VELTRAXON_XVFB_RUN}" -a -s "-screen 0 1920x1080x24"
                      "$<TARGET_FILE:VeltraxonHostTests>" "--gtest_filter=Vst3Editor.*")
    set_tests_properties (Vst3EditorOnScreen PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                                                    LABELS "hosts;screen")
endif()

# The editor closes while a box's menu, a desktop window of its own, is open.
add_test (NAME EditorMenusOnScreen
          COMMAND "${VELTRAXON_XVFB_RUN}" -a -s "-screen 0 1920x1080x24"
                  "$<TARGET_FILE:VeltraxonTests>" "--gtest_filter=EditorTest.ClosesWhileEitherBoxHasItsMenuOpen")
set_tests_properties (EditorMenusOnScreen PROPERTIES TIMEOUT 300 FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]"
                                                 LABELS screen)
