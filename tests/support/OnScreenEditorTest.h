#pragma once

// JUCE comes before the X11 headers, whose macros clash with its names.
#include "support/CommonSettingsGuard.h"
#include "support/XErrorTolerance.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veltraxon::test
{
/** For tests that put a built plug-in's editor on an X display: they skip without one, put up with
    a bare display's missing window manager, and start from no settings file, which the guard puts
    back afterwards. A fixture's own SetUp calls this one first and returns when the test skipped.
*/
class OnScreenEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display; ctest runs these under xvfb-run";

        tolerateMissingWindowManagerAtoms();
        otherXErrors() = 0;
        CommonSettingsGuard::removeSettingsFiles();
    }

    CommonSettingsGuard settingsGuard;
};
} // namespace veltraxon::test
